#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real program on the X display and watches it as a person would: the "Quillmoor" splash,
# then the "Pipwick" menu over the backdrop. Ends it with SIGTERM, which it must obey.
#   smoke.sh <pipwick> <screenshot folder>
set -u
program=$1
shots=$2
here=$(dirname "$0")
mkdir -p "$shots"

if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    echo "no X display"
    [ -n "${PIPWICK_REQUIRE_REAL:-}" ] && exit 1
    exit 77
fi

fail() { echo "FAIL: $*"; kill -9 "$pid" 2>/dev/null; exit 1; }

# Visible top-level windows of this program whose title is exactly $1 (other programs may share the display).
windows() { xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null; }

wait_for() { # condition, seconds (a minute for the program, as the Python tests give it)
    local deadline=$((SECONDS + $2))
    while [ $SECONDS -lt $deadline ]; do eval "$1" && return 0; sleep 0.1; done
    return 1
}

# Waits until the program has handled everything it was given so far, as the Python tests do.
settle() { # a window of the program
    /usr/bin/python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); from driver import settled
sys.exit(0 if settled(int(sys.argv[2])) else 1)' "$here" "$1"
}

"$program" >"$shots/smoke.log" 2>&1 &
pid=$!

wait_for '[ -n "$(windows Quillmoor)" ]' 60 || fail "the splash did not appear"
# The menu comes a few seconds into the introduction, and the splash goes as it comes: once the program
# has handled all it was given at start, no menu stands beside the splash.
settle "$(windows Quillmoor | head -n 1)" || fail "the program did not answer"
[ -z "$(windows Pipwick)" ] || [ -z "$(windows Quillmoor)" ] || fail "the menu came up during the introduction"
import -window root "$shots/splash.png" 2>/dev/null

# The menu and the backdrop share the title; the splash goes when they come.
wait_for '[ "$(windows Pipwick | wc -l)" -ge 2 ] && [ -z "$(windows Quillmoor)" ]' 60 \
    || fail "the menu over the backdrop did not replace the splash"
# Drawn, for the picture; the backdrop's colour is the X server's own from the moment it is mapped.
settle "$(windows Pipwick | head -n 1)" || fail "the program did not answer"
import -window root "$shots/menu.png" 2>/dev/null
# The backdrop is one flat colour, filled by the X server: the same light colour all round the menu.
ground=$(convert "$shots/menu.png" -format '%[pixel:p{5,1000}] %[pixel:p{1270,5}] %[pixel:p{640,1010}] %[pixel:p{20,500}]' info: 2>/dev/null)
read -r first _ <<<"$ground"
for colour in $ground; do [ "$colour" = "$first" ] || fail "the backdrop is not one colour: $ground"; done
case "$first" in srgb\(0,0,0\)|"") fail "the backdrop is black or missing: $ground" ;; esac
kill -0 "$pid" 2>/dev/null || fail "the program died"

kill -TERM "$pid"
wait_for '! kill -0 "$pid" 2>/dev/null' 60 || fail "the program ignored SIGTERM"
echo "PASS: splash, then menu over backdrop; screenshots in $shots"
