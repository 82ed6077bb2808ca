#!/bin/sh
# A throwaway PostgreSQL cluster for the tests: `start STATE` creates one in
# a temporary folder (Unix socket in that folder, no TCP), run by an
# unprivileged user when called as root (the server refuses root), and
# writes the socket folder to STATE; `stop STATE` stops it and removes the
# folder. `halt`, `resume` and `restart` stop and start the server of a
# running cluster (fast shutdown), for tests of a server that goes away.
# Needs Debian's postgresql package.
set -e
action=$1
state=$2
[ -n "$action" ] && [ -n "$state" ] || { echo "uso: $0 start|stop ARQUIVO_DE_ESTADO" >&2; exit 2; }
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/initdb" ] || { echo "PostgreSQL não instalado (pacote postgresql)" >&2; exit 1; }

# From the root folder: the server cannot start from a working folder its
# user may not enter, or one already removed (a test's own).
as_server() {
    if [ "$(id -u)" -eq 0 ]; then
        (cd / && runuser -u nobody -- "$@")
    else
        (cd / && "$@")
    fi
}

stop_cluster() {
    [ -f "$state" ] || return 0
    dir=$(dirname "$(cat "$state")")
    if [ -d "$dir/data" ]; then
        as_server "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    case "$dir" in
        /tmp/zarnel-pg.*) rm -rf "$dir" ;;
    esac
    rm -f "$state"
}

case "$action" in
start)
    stop_cluster
    dir=$(mktemp -d /tmp/zarnel-pg.XXXXXX)
    chmod 755 "$dir"
    mkdir "$dir/data" "$dir/sock"
    if [ "$(id -u)" -eq 0 ]; then
        chown nobody "$dir/data" "$dir/sock"
    fi
    chmod 700 "$dir/data"
    as_server "$bindir/initdb" -D "$dir/data" -U zarnel_admin --auth=trust -E UTF8 --no-locale >"$dir/initdb.log" 2>&1 \
        || { cat "$dir/initdb.log" >&2; rm -rf "$dir"; exit 1; }
    # Throwaway data: no syncing; the socket in the folder only. In the
    # configuration, so that a restart keeps them.
    as_server sh -c "printf '%s\n' \"listen_addresses = ''\" \"unix_socket_directories = '$dir/sock'\" \
        'fsync = off' 'synchronous_commit = off' 'full_page_writes = off' 'max_connections = 200' \
        >> '$dir/data/postgresql.conf'"
    if ! as_server "$bindir/pg_ctl" -D "$dir/data" -l "$dir/sock/server.log" -w -t 60 start >/dev/null; then
        cat "$dir/sock/server.log" >&2 || true
        rm -rf "$dir"
        exit 1
    fi
    echo "$dir/sock" >"$state"
    ;;
stop)
    stop_cluster
    ;;
halt | resume | restart)
    dir=$(dirname "$(cat "$state")")
    case "$action" in
    halt) as_server "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null ;;
    resume) as_server "$bindir/pg_ctl" -D "$dir/data" -l "$dir/sock/server.log" -w start >/dev/null ;;
    restart) as_server "$bindir/pg_ctl" -D "$dir/data" -l "$dir/sock/server.log" -m fast -w restart >/dev/null ;;
    esac
    ;;
*)
    echo "uso: $0 start|stop|halt|resume|restart ARQUIVO_DE_ESTADO" >&2
    exit 2
    ;;
esac
