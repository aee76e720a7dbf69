#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests, in a temporary folder of its own, listening on a free
# port of the loopback interface only. Sourced by scripts/test.sh:
#   kolva_pg_start   starts it and exports KOLVA_TEST_POSTGRESQL (a connection URI to it)
#   kolva_pg_stop    stops it and removes its folder (safe to call twice, and when it never started)
# The server runs as the postgres user when the caller is root (the server refuses to run as root).
# Every new database of the cluster has the orafce extension (it is created in template1). The
# cluster has the roles of a department's deployment: the application's role kolva_user, the owner
# role kolva_dono that builds the ERP databases (a member of kolva_user too, so that its own start
# runs the module after the build), and the desks' login roles kolva_mesa (no password)
# and kolva_senha (password "kolva-teste", checked with scram-sha-256), members of kolva_user only.
# The suite connects as the desk (KOLVA_TEST_POSTGRESQL), builds as the owner
# (KOLVA_TEST_POSTGRESQL_OWNER) and makes databases and roles as the administrator
# (KOLVA_TEST_POSTGRESQL_ADMIN).

KOLVA_PG_DIR=""
KOLVA_PG_BIN="${KOLVA_PG_BIN:-/usr/lib/postgresql/15/bin}"

kolva_pg_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

kolva_pg_free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

kolva_pg_start() {
  if [ ! -x "$KOLVA_PG_BIN/initdb" ]; then
    echo "PostgreSQL not found in $KOLVA_PG_BIN: the tests labelled postgresql are skipped." >&2
    return 0
  fi
  KOLVA_PG_DIR="$(mktemp -d /tmp/kolva-pg.XXXXXX)"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$KOLVA_PG_DIR"; fi
  local port
  port="$(kolva_pg_free_port)"
  kolva_pg_as_owner "$KOLVA_PG_BIN/initdb" -D "$KOLVA_PG_DIR/data" -U postgres -A trust -E UTF8 \
    --lc-collate=C --lc-ctype=C.UTF-8 --no-sync >"$KOLVA_PG_DIR/initdb.log" 2>&1 || {
    cat "$KOLVA_PG_DIR/initdb.log" >&2
    return 1
  }
  # the desks' network is the loopback interface; the role with a password is asked for it
  cat >"$KOLVA_PG_DIR/data/pg_hba.conf" <<'HBA'
local all all trust
host all kolva_senha 127.0.0.1/32 scram-sha-256
host all all 127.0.0.1/32 trust
host all all ::1/128 trust
HBA
  # a server for tests: nothing of it needs to survive a crash
  kolva_pg_as_owner "$KOLVA_PG_BIN/pg_ctl" -D "$KOLVA_PG_DIR/data" -l "$KOLVA_PG_DIR/server.log" -w -s \
    -o "-p $port -c listen_addresses=127.0.0.1 -k $KOLVA_PG_DIR -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" \
    start || {
    cat "$KOLVA_PG_DIR/server.log" >&2
    return 1
  }
  # the application's role, which the library's connect step enables (SET ROLE KOLVA_USER), the
  # owner of the ERP databases and the desks
  kolva_pg_as_owner "$KOLVA_PG_BIN/psql" -q -h 127.0.0.1 -p "$port" -U postgres -d template1 \
    -c "CREATE EXTENSION orafce" -c "CREATE ROLE kolva_user NOLOGIN" -c "CREATE ROLE kolva_dono LOGIN IN ROLE kolva_user" \
    -c "CREATE ROLE kolva_mesa LOGIN IN ROLE kolva_user" \
    -c "CREATE ROLE kolva_senha LOGIN PASSWORD 'kolva-teste' IN ROLE kolva_user" || return 1
  export KOLVA_TEST_POSTGRESQL="postgresql://kolva_mesa@127.0.0.1:$port/postgres"
  export KOLVA_TEST_POSTGRESQL_OWNER="postgresql://kolva_dono@127.0.0.1:$port/postgres"
  export KOLVA_TEST_POSTGRESQL_ADMIN="postgresql://postgres@127.0.0.1:$port/postgres"
  echo "PostgreSQL for the tests: $KOLVA_TEST_POSTGRESQL"
}

kolva_pg_stop() {
  [ -n "$KOLVA_PG_DIR" ] || return 0
  if [ -f "$KOLVA_PG_DIR/data/postmaster.pid" ]; then
    kolva_pg_as_owner "$KOLVA_PG_BIN/pg_ctl" -D "$KOLVA_PG_DIR/data" -m immediate -s stop >/dev/null 2>&1 || true
  fi
  rm -rf "$KOLVA_PG_DIR"
  KOLVA_PG_DIR=""
}
