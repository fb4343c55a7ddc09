#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command inside a private D-Bus session with the AT-SPI accessibility bus started.
set -eu
if [ -z "${DISPLAY:-}" ] || ! command -v dbus-launch >/dev/null || [ ! -x /usr/libexec/at-spi-bus-launcher ]; then
    echo "no display or no accessibility bus"
    [ -n "${PIPWICK_REQUIRE_REAL:-}" ] && exit 1
    exit 77
fi
eval "$(dbus-launch --sh-syntax)"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
trap 'kill "$launcher" "$DBUS_SESSION_BUS_PID" 2>/dev/null || true' EXIT
# The launcher answers on the session bus once the accessibility bus is up.
deadline=$((SECONDS + 60))
while [ $SECONDS -lt $deadline ]; do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
    sleep 0.02
done
"$@"
