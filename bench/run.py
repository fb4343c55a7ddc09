#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures Pipwick against the floor (a bare Qt window with one label), run for run in alternation,
on the X display and sound server that scripts/bench starts. Prints a table of medians with min and
max beside them, each with its ratio to the floor and the budget the project holds. Never fails on a
figure: it reports."""

import argparse
import contextlib
import json
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, Xatom, display as xdisplay

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "system"))
from driver import BARE_BACKGROUND, FIRST_ANSWER, SINGLE, Monitor, Program, window_manager  # noqa: E402
import tone_gaps  # noqa: E402

class Watcher:
    """Sees top-level windows being mapped, as the X server reports them."""

    def __init__(self):
        self.d = xdisplay.Display()
        self.root = self.d.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.d.sync()
        self.pid_atom = self.d.intern_atom("_NET_WM_PID")

    def _pid(self, window):
        try:
            prop = window.get_full_property(self.pid_atom, Xatom.CARDINAL)
            return prop.value[0] if prop else None
        except Exception:
            return None

    def _name(self, window):
        try:
            return window.get_wm_name() or ""
        except Exception:
            return ""

    def wait_for_maps(self, pid, names, timeout, cpu=None):
        """Waits until a window of pid has been mapped for each name in names (in any order, a name
        may repeat); returns the monotonic time at which each was seen, in the order of names. cpu, a
        CpuTime, is polled all the while."""
        wanted = list(names)
        seen = []
        deadline = time.monotonic() + timeout
        while wanted and time.monotonic() < deadline:
            while self.d.pending_events():
                event = self.d.next_event()
                if event.type != X.MapNotify:
                    continue
                now = time.monotonic()
                if self._pid(event.window) != pid:
                    continue
                name = self._name(event.window)
                if name in wanted:
                    wanted.remove(name)
                    seen.append((name, now))
            if cpu is not None:
                cpu.poll()
            time.sleep(0.0005)
        if wanted:
            raise TimeoutError(f"windows not mapped: {wanted}")
        return seen


class CpuTime:
    """A process's CPU time to the nanosecond, all its threads together, from the scheduler's own
    account (/proc/PID/task/TID/schedstat; the tick-based figures of /proc/PID/stat move in 10 ms
    steps). A thread's time is remembered as last seen, so threads that have ended still count as
    long as they were seen at least once: poll() often while the process starts."""

    def __init__(self, pid):
        self.pid = pid
        self.threads = {}

    def poll(self):
        try:
            tids = os.listdir(f"/proc/{self.pid}/task")
        except OSError:
            return
        for tid in tids:
            try:
                with open(f"/proc/{self.pid}/task/{tid}/schedstat") as f:
                    self.threads[tid] = int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                pass

    def seconds(self):
        self.poll()
        return sum(self.threads.values()) / 1e9


def memory_kib(pid):
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0])
    return values


def stop(proc):
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def idle_cpu(pid, seconds):
    """Percent of a core."""
    cpu = CpuTime(pid)
    before = cpu.seconds()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        time.sleep(0.1)
        cpu.poll()
    return (cpu.seconds() - before) / seconds * 100.0


def idle_ms(pid, seconds):
    """Milliseconds of CPU time for every 10 s, as the budget of 0 is counted."""
    return idle_cpu(pid, seconds) * 100.0


def run_floor(watcher, floor, idle_seconds):
    t0 = time.monotonic()
    proc = subprocess.Popen([floor], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    cpu = CpuTime(proc.pid)
    try:
        (_, t_window), = watcher.wait_for_maps(proc.pid, ["Floor"], 20, cpu)
        figures = {"first window (ms)": (t_window - t0) * 1000, "CPU to menu (ms)": cpu.seconds() * 1000}
        time.sleep(1.5)
        mem = memory_kib(proc.pid)
        figures["VmRSS, menu (MiB)"] = mem["VmRSS"] / 1024
        figures["VmHWM, menu (MiB)"] = mem["VmHWM"] / 1024
        figures["idle, menu (ms/10 s)"] = idle_ms(proc.pid, idle_seconds)
        return figures
    finally:
        stop(proc)


def sound_settings(folder):
    """The three sound settings a machine may give the program: a PulseAudio server (the test
    session's), ALSA alone (no server; a device of ALSA's own that plays into nothing, since the build
    machine has no sound card) and no sound device at all (no server, no ALSA device)."""
    no_server = "unix:/nonexistent/pipwick-bench/native"
    alsa_device = os.path.join(folder, "alsa-device.conf")
    with open(alsa_device, "w") as f:
        f.write("pcm.!default {\n    type null\n}\n")
    no_card = os.path.join(folder, "alsa-no-card.conf")
    with open(no_card, "w") as f:
        f.write("\n")
    return {
        "PulseAudio": dict(os.environ),
        "ALSA alone": dict(os.environ, PULSE_SERVER=no_server, ALSA_CONFIG_PATH=alsa_device),
        "no sound device": dict(os.environ, PULSE_SERVER=no_server, ALSA_CONFIG_PATH=no_card),
    }


def run_idle(pipwick, setting, env, idle_seconds):
    """Idle CPU at the menu, and on the one-player screen a while after a letter was spoken."""
    game = Program(pipwick, env=env)
    try:
        game.wait_for_menu()
        time.sleep(1.5)
        figures = {f"idle, menu, {setting} (ms/10 s)": idle_ms(game.app_pid(), idle_seconds)}
        opened = time.monotonic()
        screen = game.open_single()
        # Across the background onto a letter: the device opens (or fails to) and the letter plays.
        game.move_to(screen, BARE_BACKGROUND[0] + 1, BARE_BACKGROUND[1])
        game.settle(screen)
        game.move_to(screen, *FIRST_ANSWER)
        game.settle(screen)
        # The device closes three seconds into the silence (closing waits for what the sound server still
        # holds to play out, which the test session's null sink, unread, keeps for up to 2 s). Qt's pixmap
        # cache, which the new window's icon filled, wakes the program once 30 s after the window opened
        # to age its entries, sound or no sound: the measure starts after that.
        time.sleep(max(7.0, opened + 32.0 - time.monotonic()))
        figures[f"idle, play screen, {setting} (ms/10 s)"] = idle_ms(game.app_pid(), idle_seconds)
        return figures
    finally:
        game.stop()


def play_questions(game, screen, questions):
    """Answers questions on the one-player screen by keys, until each is right; leaves the last one
    answered, so both animations are playing."""
    ground = game.background(screen)
    for q in range(questions):
        for digit in "1234":
            outcome = game.answer_single(screen, digit, ground)
            if outcome == "right":
                break
            game.close_box(outcome)
            game.focus(screen)
        if q + 1 < questions:
            game.next_question(screen, ground)


def run_game(pipwick, idle_seconds, questions):
    game = Program(pipwick)
    try:
        game.wait_for_menu()
        screen = game.open_single()
        play_questions(game, screen, questions)
        # The last answer's cheer (3 s at the most) plays and the sound device closes 3 s into the
        # silence after it; then only the two animations are left running.
        time.sleep(7.0)
        mem = memory_kib(game.app_pid())
        return {
            f"VmRSS, {questions} questions (MiB)": mem["VmRSS"] / 1024,
            f"VmHWM, {questions} questions (MiB)": mem["VmHWM"] / 1024,
            "idle CPU, animations (%)": idle_cpu(game.app_pid(), idle_seconds),
        }
    finally:
        game.stop()


def run_hover(build, trials, pause_trials):
    out = subprocess.run([os.path.join(build, "bench", "hover_bench"), build, os.environ.get("PIPWICK_TEST_SINK",
                          "pipwick_sink"), str(trials), str(pause_trials)], capture_output=True, text=True,
                         timeout=1200)
    line = [l for l in out.stdout.splitlines() if l.startswith("{")]
    if not line:
        raise RuntimeError(f"hover_bench printed nothing: {out.stderr[-2000:]}")
    return json.loads(line[-1])


def run_pipwick(watcher, pipwick, idle_seconds):
    t0 = time.monotonic()
    proc = subprocess.Popen([pipwick], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    cpu = CpuTime(proc.pid)
    try:
        (_, t_splash), = watcher.wait_for_maps(proc.pid, ["Quillmoor"], 20, cpu)
        # The backdrop and then the menu: both are titled Pipwick.
        maps = watcher.wait_for_maps(proc.pid, ["Pipwick", "Pipwick"], 20, cpu)
        t_menu = maps[-1][1]
        figures = {
            "first window (ms)": (t_splash - t0) * 1000,
            "menu shown (ms)": (t_menu - t0) * 1000,
            "CPU to menu (ms)": cpu.seconds() * 1000,
        }
        # By now every sound is decoded and kept.
        time.sleep(1.5)
        mem = memory_kib(proc.pid)
        figures["VmRSS, menu (MiB)"] = mem["VmRSS"] / 1024
        figures["VmHWM, menu (MiB)"] = mem["VmHWM"] / 1024
        return figures
    finally:
        stop(proc)


# Window managers to start the game under: one that answers a request for a window's frame at once
# (openbox), and one that lists the request as supported and never answers it (as fluxbox does for a
# window not yet mapped): the game must be as quick under the second.
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "silent WM": [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "system",
                                               "silent_wm.py")],
}


def run_under_window_manager(pipwick, name):
    """From the start to the menu, and from Enter on the menu to the one-player screen, under a window
    manager, as the window manager's list of clients shows them (polled every 2 ms)."""
    manager = subprocess.Popen(WINDOW_MANAGERS[name], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    game = None
    try:
        d = xdisplay.Display()
        while not window_manager(d):
            if manager.poll() is not None:
                raise RuntimeError(f"{name} did not start")
            time.sleep(0.01)
        d.close()
        t0 = time.monotonic()
        game = Program(pipwick)

        def shown(condition, what):
            while not condition():
                if time.monotonic() - t0 > 60 or not game.alive():
                    raise TimeoutError(f"{what} under {name}")
                time.sleep(0.002)
            return time.monotonic()

        t_menu = shown(lambda: game.titles().count("Pipwick") >= 2 and "Quillmoor" not in game.titles(), "the menu")
        game.wait_for_menu(focus=False)
        game.wait(lambda: game.has_keys(game.menu), what="the menu to have the keys")
        t_play = time.monotonic()
        game.key("Return")
        t_screen = shown(lambda: SINGLE in game.titles(), "the one-player screen")
        return {f"menu shown, {name} (ms)": (t_menu - t0) * 1000,
                f"Enter to play screen, {name} (ms)": (t_screen - t_play) * 1000}
    finally:
        if game is not None:
            game.stop()
        stop(manager)


def installed_size_mib(build):
    root = subprocess.run(["mktemp", "-d"], capture_output=True, text=True, check=True).stdout.strip()
    try:
        # Stripped, as the package installs it.
        subprocess.run(["cmake", "--install", build, "--prefix", "/usr", "--strip"], env=dict(os.environ, DESTDIR=root),
                       check=True, stdout=subprocess.DEVNULL)
        total = 0
        for folder, _, files in os.walk(root):
            for name in files:
                total += os.lstat(os.path.join(folder, name)).st_size
        return total / (1024 * 1024)
    finally:
        subprocess.run(["rm", "-rf", root])


# Budgets: (metric, kind, limit). kind "ratio": at most limit times the floor; "abs": at most limit.
BUDGETS = {
    "VmRSS, 200 questions (MiB)": ("ratio", 1.5),
    "VmHWM, 200 questions (MiB)": ("ratio", 1.5),
    "first window (ms)": ("ratio", 2.0),
    "VmRSS, menu (MiB)": ("ratio", 1.5),
    "VmHWM, menu (MiB)": ("ratio", 1.5),
    "CPU to menu (ms)": ("ratio", 3.0),
    "idle CPU, animations (%)": ("abs", 1.0),
    "hover to sound (ms)": ("abs", 30.0),
    "hover, worst (ms)": ("abs", 50.0),
    "hover, after a pause (ms)": ("abs", 30.0),
    "hover, after a pause, worst (ms)": ("abs", 50.0),
    "sound call, longest (ms)": ("abs", 5.0),
    "installed size (MiB)": ("abs", 5.0),
}
for _where in ("menu", "play screen"):
    for _setting in ("PulseAudio", "ALSA alone", "no sound device"):
        BUDGETS[f"idle, {_where}, {_setting} (ms/10 s)"] = ("abs", 0.0)


def run_gaps(build, plays):
    """Long tones from Pipwick (pointer onto a letter) and from pacat at its default latency, the
    control, each on a quiet and then a busy machine: {player: {setting: Summary}}."""
    players = (("Pipwick", lambda: tone_gaps.Pipwick(os.path.join(build, "pipwick"))),
               ("pacat, default latency", tone_gaps.Pacat))
    results = {name: {} for name, _ in players}
    monitor = Monitor()
    try:
        for name, start in players:
            player = start()
            try:
                for setting in ("quiet", "busy"):
                    print(f"gaps: {name}, {plays} plays {setting}", file=sys.stderr)
                    with tone_gaps.busy_machine() if setting == "busy" else contextlib.nullcontext():
                        results[name][setting] = player.plays(monitor, plays)
            finally:
                player.close()
    finally:
        monitor.close()
    return results


def print_gaps(results):
    print()
    print(f"{'long tones at the sink':26} {'quiet: plays with a gap':>24} {'worst gap':>10} "
          f"{'busy: plays with a gap':>23} {'worst gap':>10} {'longest tone':>13}  budget")
    for player, settings in results.items():
        quiet, busy = settings["quiet"], settings["busy"]
        longest = max(quiet.longest_ms, busy.longest_ms)
        budget = ""
        if player == "Pipwick":
            held = not (quiet.with_gap or busy.with_gap or quiet.unheard or busy.unheard)
            budget = f"no gap: {'held' if held else 'MISSED'}"
        unheard = quiet.unheard + busy.unheard
        print(f"{player:26} {quiet.with_gap:>14} of {len(quiet.plays):<6} {quiet.worst_gap_ms:>7.1f} ms "
              f"{busy.with_gap:>13} of {len(busy.plays):<6} {busy.worst_gap_ms:>7.1f} ms {longest:>10.0f} ms  "
              f"{budget}{f' ({unheard} not heard)' if unheard else ''}")
    print(f"(each play a {tone_gaps.TONE_SECONDS * 1000:.0f} ms tone of {tone_gaps.TONE_HZ} Hz; busy: "
          f"{2 * os.cpu_count()} busy loops at normal priority on {os.cpu_count()} cores)")


def describe(values):
    return f"{statistics.median(values):9.2f} ({min(values):.2f} to {max(values):.2f})"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    parser.add_argument("--questions", type=int, default=200)
    parser.add_argument("--hover-trials", type=int, default=30)
    parser.add_argument("--pause-trials", type=int, default=10)
    parser.add_argument("--gap-plays", type=int, default=100)
    parser.add_argument("--only", choices=("sound", "window-managers"),
                        help="only the sound's figures (gaps and hover to sound), or only the times under window "
                             "managers")
    args = parser.parse_args()
    if args.only == "window-managers":
        print_table({key: values for key, values in window_manager_figures(args).items()}, {})
        return
    if args.only == "sound":
        args.runs = 0
    settings = sound_settings(tempfile.mkdtemp(prefix="pipwick-bench-"))

    pipwick = os.path.join(args.build, "pipwick")
    floor = os.path.join(args.build, "bench", "floor")
    watcher = Watcher()
    ours, theirs = {}, {}
    for run in range(args.runs):
        print(f"run {run + 1} of {args.runs}", file=sys.stderr)
        for key, value in run_floor(watcher, floor, args.idle_seconds).items():
            theirs.setdefault(key, []).append(value)
        for key, value in run_pipwick(watcher, pipwick, args.idle_seconds).items():
            ours.setdefault(key, []).append(value)
        for setting, env in settings.items():
            for key, value in run_idle(pipwick, setting, env, args.idle_seconds).items():
                ours.setdefault(key, []).append(value)
        for key, value in run_game(pipwick, args.idle_seconds, args.questions).items():
            ours.setdefault(key, []).append(value)
    gaps = run_gaps(args.build, args.gap_plays)
    hover = run_hover(args.build, args.hover_trials, args.pause_trials)
    with tone_gaps.busy_machine():
        busy_hover = run_hover(args.build, args.hover_trials, 0)
    if hover["hover_ms"]:
        ours["hover to sound (ms)"] = hover["hover_ms"]
        ours["hover, worst (ms)"] = [max(hover["hover_ms"])]
    if hover["hover_after_pause_ms"]:
        ours["hover, after a pause (ms)"] = hover["hover_after_pause_ms"]
        ours["hover, after a pause, worst (ms)"] = [max(hover["hover_after_pause_ms"])]
    if busy_hover["hover_ms"]:
        ours["hover to sound, busy (ms)"] = busy_hover["hover_ms"]
        ours["hover, busy, worst (ms)"] = [max(busy_hover["hover_ms"])]
    ours["move handler (us)"] = hover["handler_us"]
    # Every call into the sound player on the user-interface thread, and every event it handles there.
    ours["sound call, longest (ms)"] = [max(hover["sound_call_longest_us"],
                                            hover.get("stalled_sound_call_longest_us", 0)) / 1000]
    if "stalled_sound_call_longest_us" in hover:
        ours["... server stopped (ms)"] = [hover["stalled_sound_call_longest_us"] / 1000]
        ours["move handler, stopped (us)"] = [hover["stalled_handler_longest_us"]]
    for key, trials in (("missed", args.hover_trials), ("missed_after_pause", args.pause_trials)):
        if hover[key]:
            print(f"hover: {hover[key]} of {trials} trials ({key}) heard nothing", file=sys.stderr)
    if args.only != "sound":
        ours["installed size (MiB)"] = [installed_size_mib(args.build)]
        ours.update(window_manager_figures(args))
    print_table(ours, theirs)
    print_gaps(gaps)


def window_manager_figures(args):
    figures = {}
    for run in range(args.runs):
        print(f"under window managers: run {run + 1} of {args.runs}", file=sys.stderr)
        for name in WINDOW_MANAGERS:
            for key, value in run_under_window_manager(os.path.join(args.build, "pipwick"), name).items():
                figures.setdefault(key, []).append(value)
    return figures


def print_table(ours, theirs):
    print(f"{'figure':40} {'Pipwick median (min to max)':34} {'floor median (min to max)':34} {'ratio':>7}  budget")
    for key, values in ours.items():
        floor_values = theirs.get(key)
        if floor_values is None and key.startswith("Vm") and "questions" in key:
            floor_values = theirs.get(key.split(",")[0] + ", menu (MiB)")
        if floor_values is None and key.startswith("idle, "):
            floor_values = theirs.get("idle, menu (ms/10 s)")
        ratio = ""
        if floor_values and statistics.median(floor_values) > 0:
            ratio = f"{statistics.median(values) / statistics.median(floor_values):.2f}x"
        budget = ""
        if key in BUDGETS:
            kind, limit = BUDGETS[key]
            if kind == "ratio" and floor_values:
                held = statistics.median(values) <= limit * statistics.median(floor_values)
                budget = f"<= {limit}x floor: {'held' if held else 'MISSED'}"
            elif kind == "abs":
                held = statistics.median(values) <= limit
                budget = f"<= {limit}: {'held' if held else 'MISSED'}"
        print(f"{key:40} {describe(values):34} {describe(floor_values) if floor_values else '':34} {ratio:>7}  {budget}")


if __name__ == "__main__":
    main()
