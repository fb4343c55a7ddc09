#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package, unpacks it into a scratch root, checks the desktop files it carries and
# starts the installed program to its menu.
#   package.sh <build folder> <source folder>
set -eu
build=$1
source=$2
scratch=$(mktemp -d /tmp/pipwick-package.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/out/*.deb)
echo "package: $(basename "$deb")"
dpkg-deb --field "$deb" Depends
dpkg-deb --field "$deb" Depends | grep -q 'libqt6widgets6' || { echo "FAIL: no Qt 6 runtime dependency"; exit 1; }
dpkg-deb --field "$deb" Depends | grep -q 'libsdl2-2' || { echo "FAIL: no SDL2 runtime dependency"; exit 1; }

dpkg -x "$deb" "$scratch/root"
root=$scratch/root
id=example.quillmoor.pipwick
for f in usr/bin/pipwick usr/lib/pipwick/pipwick usr/lib/pipwick/Sounds/A.wav usr/lib/pipwick/Sounds/SmileyLine.gif \
         usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/icons/hicolor/48x48/apps/$id.png \
         usr/share/doc/pipwick/copyright; do
    [ -e "$root/$f" ] || { echo "FAIL: $f missing from the package"; exit 1; }
done
[ "$(ls "$root/usr/lib/pipwick/Sounds" | wc -l)" -eq 34 ] || { echo "FAIL: the Sounds folder does not hold 34 files"; exit 1; }
desktop-file-validate "$root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"
size=$(du -sk "$root/usr" | cut -f1)
echo "installed size: ${size} KiB"
[ "$size" -le 5120 ] || { echo "FAIL: installed size over 5 MB"; exit 1; }

"$source/tests/system/smoke.sh" "$root/usr/lib/pipwick/pipwick" "$build/screenshots/package"
