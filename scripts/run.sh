#!/usr/bin/env bash
# Sets everything up, builds, and starts the host program on the embedded demo database.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# Only the module and the host: the test command builds the tests and benchmarks.
scripts/build.sh --target kolva_financeiro kolva_host
BUILD_DIR="${KOLVA_BUILD_DIR:-build}"
exec "$BUILD_DIR/host/kolva_host" --module "$BUILD_DIR/libkolva_financeiro.so" "$@"
