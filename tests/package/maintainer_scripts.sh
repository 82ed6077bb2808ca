#!/bin/sh
# The package's scripts, run as dpkg runs them but into a temporary root
# ($DPKG_ROOT) with the system commands that change users and owners
# recorded instead of run: configure makes the lab's folder (group zarnel,
# setgid) once and leaves an administrator's changes; remove keeps it;
# purge takes it only when empty.
# Usage: maintainer_scripts.sh BUILD_DIR
set -eu
deb=$(ls "$1"/package/zarnel_*.deb)
fail() { echo "FALHOU: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -e "$deb" "$work/control"
mkdir -p "$work/root" "$work/stubs"
log="$work/calls"
: >"$log"
for cmd in addgroup chown; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$cmd" "$log" >"$work/stubs/$cmd"
done
# getent: the group exists once addgroup was called.
printf '#!/bin/sh\ngrep -q "^addgroup .*zarnel" "%s"\n' "$log" >"$work/stubs/getent"
chmod +x "$work/stubs/"*
run() { DPKG_ROOT="$work/root" PATH="$work/stubs:$PATH" sh -e "$work/control/$1" "$2"; }
lab="$work/root/var/lib/zarnel"

run postinst configure
grep -qx 'addgroup --system zarnel' "$log" || fail "group not made: $(cat "$log")"
grep -qx "chown root:zarnel $lab" "$log" || fail "owner not set: $(cat "$log")"
[ "$(stat -c %a "$lab")" = 2775 ] || fail "mode $(stat -c %a "$lab")"

# Upgrade: the group is there, and the administrator's mode stays.
chmod 2770 "$lab"
run postinst configure
[ "$(grep -c addgroup "$log")" = 1 ] || fail "group made twice"
[ "$(stat -c %a "$lab")" = 2770 ] || fail "administrator's mode changed"

echo dados >"$lab/zarnel.db"
run postrm remove
[ -f "$lab/zarnel.db" ] || fail "remove took the lab's data"
run postrm purge
[ -f "$lab/zarnel.db" ] || fail "purge took the lab's data"
rm "$lab/zarnel.db"
run postrm remove
[ -d "$lab" ] || fail "remove took the lab's folder"
run postrm purge
[ ! -e "$lab" ] || fail "purge left the empty lab folder"
echo "maintainer scripts: ok"
