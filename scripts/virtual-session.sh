# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by scripts/test and scripts/bench: starts a private X display and a private PulseAudio
# server whose only output is a null sink, exports DISPLAY, PULSE_SERVER and PIPWICK_TEST_SINK, and
# stops both when the calling script exits.

session_dir=$(mktemp -d /tmp/pipwick-session.XXXXXX)
session_pids=()
stop_virtual_session() {
    for pid in "${session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [ -n "${PULSE_SERVER:-}" ] && pactl exit 2>/dev/null || true
    rm -rf "$session_dir"
}
trap stop_virtual_session EXIT

display_number=$((90 + RANDOM % 100))
while [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ]; do
    display_number=$((display_number + 1))
done
Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$session_dir/xvfb.log" 2>&1 &
session_pids+=($!)
export DISPLAY=":$display_number"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start"; cat "$session_dir/xvfb.log"; exit 1; }

export XDG_RUNTIME_DIR="$session_dir/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native"
pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
    --load="module-native-protocol-unix" \
    --load="module-null-sink sink_name=pipwick_sink rate=44100" \
    --load="module-always-sink" >"$session_dir/pulse.log" 2>&1 || true
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || { echo "PulseAudio did not start"; cat "$session_dir/pulse.log"; exit 1; }
pactl set-default-sink pipwick_sink
export PIPWICK_TEST_SINK=pipwick_sink
