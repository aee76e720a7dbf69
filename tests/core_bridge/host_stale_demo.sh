#!/usr/bin/env bash
# The host program on a default demo database that it cannot open: the file is kept beside under
# another name, a new demo database is made, and the contract list opens on it.
set -euo pipefail
host="$1"; module="$2"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$data/kolva"
printf 'not a database of this build' > "$data/kolva/demo.db"
XDG_DATA_HOME="$data" QT_QPA_PLATFORM=offscreen "$host" --module "$module" --non-modal --quit-after-contract
kept=$(ls "$data/kolva" | grep -E '^demo\.db\.[0-9]{14}$' || true)
[ -n "$kept" ] || { echo "the old demo database was not kept"; exit 1; }
[ "$(cat "$data/kolva/$kept")" = 'not a database of this build' ] || { echo "the kept file changed"; exit 1; }
[ -s "$data/kolva/demo.db" ] || { echo "no new demo database"; exit 1; }
