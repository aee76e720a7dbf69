#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: on the embedded database, and (the tests labelled
# postgresql) also on a throw-away PostgreSQL cluster that lives as long as the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
source scripts/pg_cluster.sh
trap kolva_pg_stop EXIT
trap 'exit 130' INT TERM
kolva_pg_start
export QT_QPA_PLATFORM=offscreen
cd "${KOLVA_BUILD_DIR:-build}"
ctest --output-on-failure -j"$(nproc)" --timeout 300
