#!/bin/sh
# Configures and builds everything into build/.
set -e
cd "$(dirname "$0")/.."
# A compiler cache, when the machine has one, makes rebuilds of a fresh clone
# fast: it lives outside the checkout and is keyed on paths relative to it
# (cmake/CompilerCache.cmake), so a clone in another folder hits it too.
LAUNCHER=""
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $LAUNCHER
cmake --build build -j"$(nproc)"
