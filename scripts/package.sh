#!/bin/sh
# Builds the Debian package of the program for this machine's architecture:
#   scripts/package.sh [BUILD_DIR [OUT_DIR]]
# BUILD_DIR (default build-package/) is configured and built, after installing
# what is missing (scripts/deps.sh), when it holds no build yet; an existing
# build (e.g. build/) is brought up to date and reused. The
# package lands in OUT_DIR (default dist/) as tivrano-repeater_VERSION_ARCH.deb,
# whose path is the last line printed. Needs dpkg-dev (dpkg-shlibdeps).
# Environment: DEB_MAINTAINER overrides the Maintainer field.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build-package}
OUT=${2:-$ROOT/dist}
NAME=tivrano-repeater
VERSION=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
ARCH=$(dpkg --print-architecture)
MAINTAINER=${DEB_MAINTAINER:-"Tivrano Repeater Developers <developers@tivrano.com>"}

# What the program loads besides the libraries it links (those come from
# dpkg-shlibdeps): the GStreamer elements of playback and recording (core
# elements, typefind, volume, audioconvert/-resample from -base; the MP3
# parsers and decoder, id3demux, wavparse, lame, scaletempo, audiopanorama
# from -good), the sound server client, the two companion programs, a CJK
# font for the Chinese texts and Qt's own Chinese translations.
EXTRA_DEPENDS="gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-pulseaudio"
EXTRA_DEPENDS="$EXTRA_DEPENDS, libpulse0, mp3val, mp3splt, fonts-noto-cjk, qt6-translations-l10n"

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  "$ROOT/scripts/deps.sh"
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTIVRANO_BUILD_TESTS=OFF -DTIVRANO_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$BUILD" --target tivrano program_icons

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
# The package's tree, where dpkg-shlibdeps expects it (debian/NAME).
PKG=$WORK/debian/$NAME
DESTDIR=$PKG cmake --install "$BUILD" --prefix /usr >/dev/null

# The date of the last commit, so that the same checkout gives the same package.
EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || date +%s)}
DATE=$(LC_ALL=C date -u -R -d "@$EPOCH")

strip --strip-unneeded --remove-section=.comment --remove-section=.note "$PKG/usr/bin/$NAME"
gzip -9n "$PKG/usr/share/man/man1/$NAME.1"
DOC=$PKG/usr/share/doc/$NAME
mkdir -p "$DOC"
cat >"$DOC/copyright" <<COPYRIGHT
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: $NAME

Files: *
Copyright: 2026 Tivrano
License: LicenseRef-proprietary
 All rights reserved.
COPYRIGHT
cat >"$WORK/changelog" <<CHANGELOG
$NAME ($VERSION) unstable; urgency=medium

  * Release $VERSION.

 -- $MAINTAINER  $DATE
CHANGELOG
gzip -9n -c "$WORK/changelog" >"$DOC/changelog.gz"

find "$PKG" -type d -exec chmod 0755 {} +
find "$PKG" -type f -exec chmod 0644 {} +
chmod 0755 "$PKG/usr/bin/$NAME"

# Library dependencies of what the program links, as dpkg-shlibdeps finds
# them; it wants a control file.
mkdir -p "$PKG/DEBIAN"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$NAME" "$NAME" >"$WORK/debian/control"
SHLIBS=$(cd "$WORK" && dpkg-shlibdeps -O "debian/$NAME/usr/bin/$NAME" | sed -n 's/^shlibs:Depends=//p')

cat >"$PKG/DEBIAN/control" <<CONTROL
Package: $NAME
Version: $VERSION
Architecture: $ARCH
Maintainer: $MAINTAINER
Installed-Size: $(du -sk --apparent-size "$PKG/usr" | cut -f1)
Depends: $SHLIBS, $EXTRA_DEPENDS
Recommends: pulseaudio | pipewire-pulse
Section: education
Priority: optional
Description: sentence repeater for learning a language by listening
 Tivrano英语复读机 plays an MP3 recording sentence by sentence, using the
 subtitle file of the same name in LRC form beside it, as many times as the
 user wants. The user moves between sentences with the arrow keys, corrects
 and saves subtitles, records his own reading to compare it with the
 original, and splits a recording into pieces of a chosen number of
 sentences.
CONTROL
(cd "$PKG" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum >DEBIAN/md5sums)
chmod 0644 "$PKG/DEBIAN/control" "$PKG/DEBIAN/md5sums"

mkdir -p "$OUT"
DEB=$OUT/${NAME}_${VERSION}_${ARCH}.deb
SOURCE_DATE_EPOCH=$EPOCH dpkg-deb --root-owner-group -Zxz --build "$PKG" "$DEB" >/dev/null
echo "$DEB"
