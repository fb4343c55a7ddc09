#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package once, checks it against Debian's rules with lintian (any error or warning
# fails), unpacks it into a scratch root, checks the desktop files it carries, and starts the command
# that its menu entry names, from that root, to the menu.
#   package.sh <build folder> <source folder>
set -eu
build=$1
source=$2
scratch=$(mktemp -d /tmp/pipwick-package.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/out/*.deb)
echo "package: $(basename "$deb")"
dpkg-deb --field "$deb" Depends
dpkg-deb --field "$deb" Depends | grep -q 'libqt6widgets6' || fail "no Qt 6 runtime dependency"
dpkg-deb --field "$deb" Depends | grep -q 'libsdl2-2' || fail "no SDL2 runtime dependency"

echo "lintian:"
lintian --fail-on error,warning --no-tag-display-limit "$deb" || fail "lintian found errors or warnings (above)"

dpkg-deb -x "$deb" "$scratch/root"
root=$scratch/root
id=example.quillmoor.pipwick
program=usr/lib/games/pipwick/pipwick
for f in usr/games/pipwick $program usr/lib/games/pipwick/Sounds/A.wav usr/lib/games/pipwick/Sounds/SmileyLine.gif \
         usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/icons/hicolor/48x48/apps/$id.png \
         usr/share/man/man6/pipwick.6.gz usr/share/doc/pipwick/copyright usr/share/doc/pipwick/changelog.gz; do
    [ -e "$root/$f" ] || fail "$f missing from the package"
done
# Exactly the game's files, by the one list of them.
listed=$(grep -v '^#' "$2/media/GameFiles.txt" | cut -d' ' -f2 | sort)
[ "$(ls "$root/usr/lib/games/pipwick/Sounds/" | sort)" = "$listed" ] || fail "the Sounds folder does not hold exactly the game's files"
desktop-file-validate "$root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"
size=$(du -sk "$root/usr" | cut -f1)
echo "installed size: ${size} KiB"
[ "$size" -le 5120 ] || fail "installed size over 5 MB"

# The command of the menu entry, found as the desktop finds it: an absolute path, or a name on
# Debian's default search path; here both inside the scratch root.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$id.desktop")
name=${exec_line%% *}
command=
case "$name" in
    /*) command=$root$name ;;
    *) for dir in usr/local/bin usr/bin bin usr/local/games usr/games; do
           [ -x "$root/$dir/$name" ] && { command=$root/$dir/$name; break; }
       done ;;
esac
[ -n "$command" ] && [ -x "$command" ] || fail "the menu entry's command \"$exec_line\" is not in the package"
echo "menu entry's command: ${command#"$root"}"
# It must start the program file of this root, whatever folder the root stands in.
[ "$(readlink -f "$command")" = "$(readlink -f "$root/$program")" ] \
    || fail "${command#"$root"} leads to $(readlink -f "$command"), not to /$program"

version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$command" --version) || fail "--version failed"
[ "$version" = "Pipwick $(dpkg-deb --field "$deb" Version)" ] || fail "--version says \"$version\""

"$source/tests/system/smoke.sh" "$command" "$build/screenshots/package"
