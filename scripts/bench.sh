#!/usr/bin/env bash
# Builds the project and runs every benchmark in full; each prints its own figures. A figure that
# misses its goal ends its line with "** missed the goal **". The script ends with status 1 when a
# benchmark failed or missed a goal, and lists them at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
BUILD_DIR="${KOLVA_BUILD_DIR:-build}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Every benchmark runs to its end, also after one that failed.
failed=()
missed=()
for b in "$BUILD_DIR"/bench/*/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  name=$(basename "$b")
  echo "== $name"
  rc=0
  "$b" 2>&1 | tee "$log" || rc=$?
  [ "$rc" -eq 0 ] || failed+=("$name (status $rc)")
  while IFS= read -r line; do missed+=("$name: $line"); done < <(grep -F '** missed the goal **' "$log" || true)
done
if [ ${#failed[@]} -eq 0 ] && [ ${#missed[@]} -eq 0 ]; then
  echo "== every benchmark ran to its end and met its goals"
  exit 0
fi
echo "== goals missed or benchmarks failed:"
for f in "${failed[@]}"; do echo "** $f failed"; done
for m in "${missed[@]}"; do echo "** $m"; done
exit 1
