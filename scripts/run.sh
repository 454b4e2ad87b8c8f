#!/usr/bin/env bash
# Starts the stand-in service with the demo account on a free loopback port, opens the program
# against it and stops the service when the program closes.
set -euo pipefail
build=${1:-build}
data_dir="${PEMO_SERVICE_DIR:-$HOME/.local/share/pemo-service}"
mkdir -p "$data_dir"

out=$(mktemp -t pemo-service.XXXXXX)
request_log="$data_dir/requests.log"
# --port 0 lets the service take a free port itself; it prints the address it got.
"$build/bin/pemo-service" --demo --port 0 --data-dir "$data_dir" >"$out" 2>>"$request_log" &
service_pid=$!

cleanup() {
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
    rm -f "$out"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

base_url=
for _ in $(seq 1 300); do
    base_url=$(sed -n 's/^URL base: //p' "$out")
    [ -n "$base_url" ] && break
    if ! kill -0 "$service_pid" 2>/dev/null; then
        echo "pemo-service no arrancó:" >&2
        cat "$out" >&2
        tail -n 20 "$request_log" >&2 || true
        exit 1
    fi
    sleep 0.1
done
if [ -z "$base_url" ]; then
    echo "pemo-service no respondió a tiempo." >&2
    exit 1
fi

# Wait until the port accepts connections.
port=${base_url#*://127.0.0.1:}
port=${port%%/*}
for _ in $(seq 1 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        break
    fi
    sleep 0.1
done

cat "$out"
echo "Registro de solicitudes: $request_log"
"$build/bin/pemo-vadimor" --api-url "$base_url"
