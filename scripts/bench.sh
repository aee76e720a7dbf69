#!/usr/bin/env bash
# Builds the project and runs every benchmark; each prints its own figures.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
BUILD_DIR="${KOLVA_BUILD_DIR:-build}"
# Every benchmark runs to its end, also after one that failed; the script fails if any did.
status=0
for b in "$BUILD_DIR"/bench/*/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || { echo "** $(basename "$b") failed"; status=1; }
done
exit $status
