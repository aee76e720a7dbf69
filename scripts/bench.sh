#!/usr/bin/env bash
# Builds the project and runs every benchmark; each prints its own figures.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
BUILD_DIR="${KOLVA_BUILD_DIR:-build}"
for b in "$BUILD_DIR"/bench/*/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
