#!/bin/sh
# Fresh machine: install what the build needs, build, and make the Debian
# package build/package/zarnel_VERSION_amd64.deb (install it with
# apt-get install ./build/package/zarnel_*.deb).
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh
rm -f build/package/zarnel_*.deb
cmake --build build --target package
ls build/package/zarnel_*.deb
