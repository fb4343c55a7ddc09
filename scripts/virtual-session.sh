#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A private X display and a private PulseAudio server whose only output is a null sink, for one test or
# one script, so that tests running side by side never see each other's windows or hear each other.
#
#   virtual-session.sh [--busy|--listening] command [arguments]
#                                                         runs the command in a session of its own and
#                                                         exits with its code
#   source scripts/virtual-session.sh                     (scripts/bench and the like) the session lasts
#                                                         as long as the calling script
#
# The screen is 1280x1024 unless PIPWICK_SCREEN gives another size (1024x600, say).
# Exports DISPLAY, XDG_RUNTIME_DIR, PULSE_RUNTIME_PATH, PULSE_SERVER and PIPWICK_TEST_SINK. Where Xvfb or
# PulseAudio is missing or does not start, a test is skipped (exit 77), or fails under
# PIPWICK_REQUIRE_REAL.

# A test that keeps the processor busy for long, and whose waits are generous, runs behind the others,
# and nothing in it may raise its priority again, as its sound server and the program's sound thread
# would: their constant sound would then go before the sound that other tests listen to. (Sourced, the
# arguments are the calling script's own.)
if [ "${BASH_SOURCE[0]}" = "$0" ] && [ "${1:-}" = "--busy" ]; then
    shift
    renice -n 5 -p $$ >/dev/null 2>&1 || true
    if setpriv --bounding-set -sys_nice true 2>/dev/null; then
        exec setpriv --bounding-set -sys_nice "$0" "$@"
    fi
fi
# A test that judges sound by its timing runs ahead of the others, where the user may: a player or a
# recorder that waits for the processor breaks the sound up.
if [ "${BASH_SOURCE[0]}" = "$0" ] && [ "${1:-}" = "--listening" ]; then
    shift
    renice -n -10 -p $$ >/dev/null 2>&1 || true
fi

session_dir=$(mktemp -d /tmp/pipwick-session.XXXXXX)
session_pids=()
stop_virtual_session() {
    # Stopped servers (a test may leave its sound server stopped) do not end on SIGTERM alone.
    for pid in "${session_pids[@]}"; do kill -TERM "$pid" 2>/dev/null && kill -CONT "$pid" 2>/dev/null; done
    for pid in "${session_pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.02; done
        kill -KILL "$pid" 2>/dev/null || true
    done
    rm -rf "$session_dir"
}
trap stop_virtual_session EXIT
trap 'exit 143' TERM INT HUP

no_session() {
    echo "no virtual session: $*"
    [ -f "$session_dir/log" ] && cat "$session_dir/log"
    [ -n "${PIPWICK_REQUIRE_REAL:-}" ] && exit 1
    exit 77
}

command -v Xvfb >/dev/null || no_session "Xvfb is not installed"
# Xvfb takes the first free display number itself and writes it once it accepts connections.
Xvfb -displayfd 3 -screen 0 "${PIPWICK_SCREEN:-1280x1024}x24" -nolisten tcp -noreset 3>"$session_dir/display" >>"$session_dir/log" 2>&1 &
session_pids+=($!)
# Both servers are given as long as a test gives the program (a minute): a loaded machine starts them
# late, and neither starting is no reason to fail a test.
deadline=$((SECONDS + 60))
while [ $SECONDS -lt $deadline ]; do
    grep -q '^[0-9][0-9]*$' "$session_dir/display" 2>/dev/null && break
    kill -0 "${session_pids[-1]}" 2>/dev/null || break
    sleep 0.02
done
grep -q '^[0-9][0-9]*$' "$session_dir/display" || no_session "Xvfb did not start"
export DISPLAY=":$(cat "$session_dir/display")"

export XDG_RUNTIME_DIR="$session_dir/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
command -v pulseaudio >/dev/null && command -v pactl >/dev/null || no_session "PulseAudio is not installed"
export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native"
# The server takes a real-time thread where it may (as root, say), and PulseAudio arms the kernel's
# watchdog on it: a thread that runs 200 ms without a pause is killed, and the whole server with it.
# Once, on a loaded virtual machine, a server that a test had stood still was killed so soon after it
# went on, and the recording stopped in the middle of a sound. The test's server keeps the thread, not
# the watchdog.
printf 'rlimit-rttime = -1\n' >"$session_dir/daemon.conf"
# Without a display, so that it does not start a D-Bus session bus of its own through X.
env -u DISPLAY PULSE_CONFIG="$session_dir/daemon.conf" pulseaudio --daemonize=no --exit-idle-time=-1 -n \
    --load="module-native-protocol-unix" \
    --load="module-null-sink sink_name=pipwick_sink rate=44100" \
    --load="module-always-sink" >>"$session_dir/log" 2>&1 &
session_pids+=($!)
deadline=$((SECONDS + 60))
while [ $SECONDS -lt $deadline ]; do
    pactl info >/dev/null 2>&1 && break
    kill -0 "${session_pids[-1]}" 2>/dev/null || break
    sleep 0.02
done
pactl set-default-sink pipwick_sink 2>/dev/null || no_session "PulseAudio did not start"
export PIPWICK_TEST_SINK=pipwick_sink

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    [ $# -gt 0 ] || { echo "usage: $0 [--busy|--listening] command [arguments]"; exit 2; }
    # In the background and waited for, so that a signal to this script ends the session at once.
    "$@" &
    command_pid=$!
    trap 'kill -TERM "$command_pid" 2>/dev/null; exit 143' TERM INT HUP
    wait "$command_pid"
    exit $?
fi
