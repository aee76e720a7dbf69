#!/usr/bin/env bash
# Sets everything up, builds, and starts the host program on the embedded demo database.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
BUILD_DIR="${KOLVA_BUILD_DIR:-build}"
exec "$BUILD_DIR/host/kolva_host" --module "$BUILD_DIR/libkolva_financeiro.so" "$@"
