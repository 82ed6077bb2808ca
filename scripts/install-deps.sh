#!/bin/sh
# Installs every Debian package the suite needs to build, run and test.
set -e
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  cmake g++ make pkg-config git ccache \
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6sql6-sqlite libqt6sql6-psql libqt6opengl6-dev libgl-dev \
  libpq-dev postgresql \
  qt6-translations-l10n \
  libjpeg-dev libsqlite3-dev libxcb1-dev libxcb-xfixes0-dev fonts-liberation \
  libgsl-dev \
  pxlib-dev \
  xvfb xauth x11-utils xdotool openbox librsvg2-bin \
  poppler-utils \
  dpkg-dev lintian desktop-file-utils file \
  libbenchmark-dev \
  clang libclang-rt-14-dev
