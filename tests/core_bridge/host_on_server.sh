#!/usr/bin/env bash
# The host program on a PostgreSQL server (the test server of KOLVA_TEST_POSTGRESQL): on an empty
# database the owner role's start builds and fills the ERP database, hands its session rows over
# (the module takes them and leaves none behind) and opens the contract list; a desk's start uses
# the database as it is.
set -euo pipefail
host="$1"; module="$2"
[ -n "${KOLVA_TEST_POSTGRESQL:-}" ] || { echo "KOLVA_TEST_POSTGRESQL is not set"; exit 77; }
psql="${KOLVA_PG_BIN:-/usr/lib/postgresql/15/bin}/psql"
# the database is made by the administrator for the owner role, whose first start builds it; the
# desks then start with their own login role
admin="${KOLVA_TEST_POSTGRESQL_ADMIN:-$KOLVA_TEST_POSTGRESQL}"
owner="${KOLVA_TEST_POSTGRESQL_OWNER:-$KOLVA_TEST_POSTGRESQL}"
owner_role="$(printf '%s' "$owner" | sed -E 's|^[a-z]+://([^:@/]*).*|\1|')"
name="kolva_host_$$"
"$psql" -q "$admin" -c "CREATE DATABASE $name${owner_role:+ OWNER $owner_role}"
trap '"$psql" -q "$admin" -c "DROP DATABASE IF EXISTS $name WITH (FORCE)"' EXIT
uri="${KOLVA_TEST_POSTGRESQL%/*}/$name"
owner_uri="${owner%/*}/$name"
export QT_QPA_PLATFORM=offscreen KOLVA_ROLE_PASSWORD=teste
ask() { "$psql" -Atq "$uri" -c "$1"; }

"$host" --module "$module" --db "$owner_uri" --non-modal --quit-after-contract --language 2 --company 5
scripts=$(ask "SELECT count(*) FROM kolva.erpdb_script")
[ "$scripts" -gt 40 ] || { echo "the ERP database was not built ($scripts scripts)"; exit 1; }
[ "$(ask "SELECT count(*) FROM kolva_fin.titulo_receber")" -gt 10 ] || { echo "no demo data"; exit 1; }
[ "$(ask "SELECT count(*) FROM kolva.kolva_session_desks")" = 0 ] || { echo "session rows left behind"; exit 1; }

"$host" --module "$module" --db "$uri" --non-modal --quit-after-contract
[ "$(ask "SELECT count(*) FROM kolva.erpdb_script")" = "$scripts" ] || { echo "the second start built again"; exit 1; }
