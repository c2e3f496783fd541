#!/bin/sh
# Installs, from Debian's packages, whatever the build, the program and the
# tests need and is missing. Quick when everything is there already.
# Usage: scripts/deps.sh            (everything)
set -eu

PACKAGES="
  build-essential cmake ninja-build pkg-config
  dpkg-dev lintian desktop-file-utils appstream
  libgtest-dev libgmock-dev clang libclang-rt-14-dev
  qt6-base-dev qt6-svg-dev libqt6svg6 libgl-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-pulseaudio gstreamer1.0-tools
  gstreamer1.0-plugins-base-apps
  pulseaudio pulseaudio-utils
  mp3val mp3splt
  fonts-noto-cjk qt6-translations-l10n
  espeak-ng lame sox libsox-fmt-mp3
  xvfb xauth x11-utils imagemagick
  mpv
"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -n "$missing" ]; then
  echo "Installing:$missing"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
fi
