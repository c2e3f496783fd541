#!/bin/sh
# Builds the Debian package from the build under test and checks what a user
# installs: the file list, the declared dependencies, the menu entry and the
# AppStream metadata as their validators see them, lintian's verdict, and the
# unpacked program answering --version.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR
set -eu
SRC=$1
BUILD=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
fail=0
bad() { echo "FAIL: $*"; fail=1; }

DEB=$("$SRC/scripts/package.sh" "$BUILD" "$WORK/out" | tail -1)
[ -f "$DEB" ] || { echo "no package made"; exit 1; }
echo "package: $(basename "$DEB"), $(du -k "$DEB" | cut -f1) KiB"

# The files, where the file-system hierarchy puts them.
dpkg-deb -c "$DEB" | awk '{print $6}' | sed 's|^\./|/|' >"$WORK/files"
for f in \
  /usr/bin/tivrano-repeater \
  /usr/share/tivrano-repeater/eg.mp3 /usr/share/tivrano-repeater/eg.lrc \
  /usr/share/tivrano-repeater/chord.wav \
  /usr/share/applications/com.tivrano.Repeater.desktop \
  /usr/share/metainfo/com.tivrano.Repeater.metainfo.xml \
  /usr/share/icons/hicolor/48x48/apps/tivrano-repeater.png \
  /usr/share/icons/hicolor/128x128/apps/tivrano-repeater.png \
  /usr/share/icons/hicolor/256x256/apps/tivrano-repeater.png \
  /usr/share/icons/hicolor/scalable/apps/tivrano-repeater.svg \
  /usr/share/man/man1/tivrano-repeater.1.gz \
  /usr/share/doc/tivrano-repeater/copyright /usr/share/doc/tivrano-repeater/changelog.gz; do
  grep -qx "$f" "$WORK/files" || bad "missing $f"
done
grep -v -e '/$' -e '^/usr/bin/' -e '^/usr/share/' "$WORK/files" && bad "files outside /usr/bin and /usr/share"

# Every package the program loads from, named in Depends.
DEPENDS=$(dpkg-deb -f "$DEB" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for p in libqt6core6 libqt6gui6 libqt6widgets6 libgstreamer1.0-0 \
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-pulseaudio libpulse0 \
  mp3val mp3splt fonts-noto-cjk qt6-translations-l10n; do
  echo "$DEPENDS" | grep -qx "$p" || bad "Depends lacks $p"
done
[ "$(dpkg-deb -f "$DEB" Architecture)" = "$(dpkg --print-architecture)" ] || bad "architecture"

# Unpacked: the metadata validate, the icons have their sizes, the program runs.
dpkg-deb -x "$DEB" "$WORK/root"
R=$WORK/root/usr/share
desktop-file-validate "$R/applications/com.tivrano.Repeater.desktop" >"$WORK/dfv" 2>&1 || {
  cat "$WORK/dfv"; bad "desktop-file-validate"; }
grep -qx 'Exec=tivrano-repeater %f' "$R/applications/com.tivrano.Repeater.desktop" || bad "Exec"
grep -qx 'Name=Tivrano英语复读机 2.0.5' "$R/applications/com.tivrano.Repeater.desktop" || bad "Name is not the product title"
grep -qx 'MimeType=audio/mpeg;' "$R/applications/com.tivrano.Repeater.desktop" || bad "MimeType"
appstreamcli validate --no-net "$R/metainfo/com.tivrano.Repeater.metainfo.xml" >"$WORK/asv" 2>&1 || {
  cat "$WORK/asv"; bad "appstreamcli validate"; }
for s in 48 128 256; do
  got=$(identify -format '%wx%h' "$R/icons/hicolor/${s}x${s}/apps/tivrano-repeater.png")
  [ "$got" = "${s}x${s}" ] || bad "icon ${s}: $got"
done
grep -q '<svg' "$R/icons/hicolor/scalable/apps/tivrano-repeater.svg" || bad "svg icon"
cmp -s "$R/tivrano-repeater/eg.mp3" "$SRC/assets/beside/eg.mp3" || bad "eg.mp3 differs"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$WORK/root/usr/bin/tivrano-repeater" --version)
[ "$version" = "tivrano-repeater $(dpkg-deb -f "$DEB" Version)" ] || bad "--version: $version"

# dpkg installs it into a throwaway root (its dependencies are not there:
# only their names are checked above) and lists what it installed.
mkdir -p "$WORK/throwaway/var/lib/dpkg/info" "$WORK/throwaway/var/lib/dpkg/updates"
touch "$WORK/throwaway/var/lib/dpkg/status"
dpkg --root="$WORK/throwaway" --force-depends --force-not-root --log=/dev/null -i "$DEB" \
  >"$WORK/dpkg" 2>&1 || { cat "$WORK/dpkg"; bad "dpkg -i into a throwaway root"; }
dpkg --root="$WORK/throwaway" -L tivrano-repeater | grep -qx /usr/bin/tivrano-repeater ||
  bad "dpkg -L after install"
[ -x "$WORK/throwaway/usr/bin/tivrano-repeater" ] || bad "installed program not executable"

# lintian: no errors (warnings are printed for the reader).
lintian --tag-display-limit 0 "$DEB" >"$WORK/lintian" 2>&1 || true
cat "$WORK/lintian"
grep -q '^E: ' "$WORK/lintian" && bad "lintian reports errors"

[ $fail -eq 0 ] && echo "package checks passed"
exit $fail
