#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Pemo Vadimor needs.
# Idempotent: packages already present are left alone and apt is not touched at all.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-image-formats-plugins
  qcoro-qt6-dev
  nlohmann-json3-dev
  libsqlite3-dev
  libcpp-httplib-dev libssl-dev openssl
  libbenchmark-dev
  fonts-roboto fonts-material-design-icons-iconfont
  libgl-dev libxkbcommon-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Instalando paquetes: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
