#!/bin/sh
# Checks the Debian package of the build: its fields and dependencies, its
# files (programs and companions in /usr/lib/zarnel, launchers, desktop
# entries, icons, documentation), the desktop entries and icons themselves,
# and lintian (no error; the rest is printed).
# Usage: check_package.sh BUILD_DIR VERSION LAUNCHER=PROGRAM...
set -eu
build=$1
version=$2
shift 2
deb=$(ls "$build"/package/zarnel_*.deb)
fail() { echo "FALHOU: $*" >&2; exit 1; }

[ "$(basename "$deb")" = "zarnel_${version}_amd64.deb" ] || fail "file name $(basename "$deb"), version $version"
info=$(dpkg-deb --info "$deb")
echo "$info"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = zarnel ] || fail Package
[ "$(field Version)" = "$version" ] || fail "Version $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail Architecture
depends=$(field Depends)
# Computed from the binaries, plus what is loaded at run time.
for dep in libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libqt6printsupport6 libqt6serialport6 libjpeg62-turbo libc6 \
           libstdc++6 libxcb1 pxlib1 libqt6sql6-sqlite libqt6sql6-psql libpq5 qt6-qpa-plugins qt6-translations-l10n fonts-liberation adduser; do
  echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qxF "$dep" || fail "Depends lacks $dep: $depends"
done
echo "$depends" | grep -q -- '-dev' && fail "Depends names a build package: $depends"
echo "$info" | grep -q ' postinst' || fail "no postinst"
echo "$info" | grep -q ' postrm' || fail "no postrm"

contents=$(dpkg-deb --contents "$deb")
has() { echo "$contents" | grep -Eq "$1" || fail "missing: $1"; }
for p in plix print plixaval mlq.dll capture-sim capture-service fixture-gen import-protocols import-tables; do
  has "^-rwxr-xr-x root/root .* \./usr/lib/zarnel/$p\$"
done
has '^-rw-r--r-- root/root .* \./usr/lib/zarnel/zarnel-instalado$'
has '\./usr/lib/zarnel/sessions/demo\.session$'
for lp in "$@"; do
  l=${lp%%=*}
  has "^lrwxrwxrwx root/root .* \./usr/bin/$l -> \.\./lib/zarnel/${lp#*=}\$"
  has "\./usr/share/man/man1/$l\.1\.gz\$"
done
has '\./usr/share/doc/zarnel/README\.Debian$'
for p in plix print plixaval captura; do
  has "\./usr/share/applications/zarnel-$p\.desktop\$"
  has "\./usr/share/icons/hicolor/scalable/apps/zarnel-$p\.svg\$"
  has "\./usr/share/icons/hicolor/48x48/apps/zarnel-$p\.png\$"
  has "\./usr/share/icons/hicolor/256x256/apps/zarnel-$p\.png\$"
done
has '\./usr/share/doc/zarnel/copyright$'
has '\./usr/share/doc/zarnel/changelog\.gz$'
# The program folder is read-only when installed: nothing but the package's files.
echo "$contents" | grep -E '\./usr/lib/zarnel/(relatorios|zarnel\.db)' && fail "data in the program folder"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
for p in plix print plixaval captura; do
  desktop-file-validate "$root/usr/share/applications/zarnel-$p.desktop" || fail "desktop entry zarnel-$p"
  grep -qx "Exec=zarnel-$p" "$root/usr/share/applications/zarnel-$p.desktop" || fail "Exec of zarnel-$p"
  grep -qx "Icon=zarnel-$p" "$root/usr/share/applications/zarnel-$p.desktop" || fail "Icon of zarnel-$p"
  grep -qx "Categories=Education;Sports;Qt;" "$root/usr/share/applications/zarnel-$p.desktop" || fail "Categories of zarnel-$p"
  for s in 48 256; do
    file "$root/usr/share/icons/hicolor/${s}x${s}/apps/zarnel-$p.png" | grep -q "PNG image data, $s x $s" \
      || fail "icon zarnel-$p $s"
  done
done
grep -qx 'Name=Zarnel - Cronometragem' "$root/usr/share/applications/zarnel-plix.desktop" || fail "name of plix"
grep -qx 'Name=Zarnel - Relatórios' "$root/usr/share/applications/zarnel-print.desktop" || fail "name of print"
grep -qx 'Name=Zarnel - Avaliados' "$root/usr/share/applications/zarnel-plixaval.desktop" || fail "name of plixaval"
grep -qx 'Name=Zarnel - Captura' "$root/usr/share/applications/zarnel-captura.desktop" || fail "name of the capture service"
grep -q 'dialout' "$root/usr/share/doc/zarnel/README.Debian" || fail "README.Debian does not name the dialout group"
dpkg-deb --field "$deb" Description | grep -q 'dialout' || fail "the description does not name the dialout group"
for lp in "$@"; do
  l=${lp%%=*}
  zcat "$root/usr/share/man/man1/$l.1.gz" | sed "s/\\\\-/-/g" | grep -q "^Uso: $l" || fail "manual page of $l"
done
zcat "$root/usr/share/doc/zarnel/changelog.gz" | head -1 | grep -q "^zarnel ($version) " || fail "changelog version"

echo "--- lintian"
# Warnings are listed, errors fail.
lintian --fail-on error --display-info "$deb" || fail "lintian reports an error"
echo "--- lintian: no error"
ls -l "$deb"
