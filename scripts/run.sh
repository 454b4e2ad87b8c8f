#!/usr/bin/env bash
# Opens the program. The stand-in service is started here as soon as it exists.
set -euo pipefail
build=${1:-build}
exec "$build/bin/pemo-vadimor"
