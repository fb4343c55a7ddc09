#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures Pipwick against the floor (a bare Qt window with one label), run for run in alternation,
on the X display and sound server that scripts/bench starts. Prints a table of medians with min and
max beside them, each with its ratio to the floor and the budget the project holds. Never fails on a
figure: it reports."""

import argparse
import os
import signal
import statistics
import subprocess
import sys
import time

from Xlib import X, Xatom, display as xdisplay

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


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

    def wait_for_maps(self, pid, names, timeout):
        """Waits until a window of pid has been mapped for each name in names (in any order, a name
        may repeat); returns the monotonic time at which each was seen, in the order of names."""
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
            time.sleep(0.0005)
        if wanted:
            raise TimeoutError(f"windows not mapped: {wanted}")
        return seen


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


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
    before = cpu_seconds(pid)
    time.sleep(seconds)
    return (cpu_seconds(pid) - before) / seconds * 100.0


def run_floor(watcher, floor, idle_seconds):
    t0 = time.monotonic()
    proc = subprocess.Popen([floor], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        (_, t_window), = watcher.wait_for_maps(proc.pid, ["Floor"], 20)
        figures = {"first window (ms)": (t_window - t0) * 1000, "CPU to menu (ms)": cpu_seconds(proc.pid) * 1000}
        time.sleep(1.5)
        mem = memory_kib(proc.pid)
        figures["VmRSS, menu (MiB)"] = mem["VmRSS"] / 1024
        figures["VmHWM, menu (MiB)"] = mem["VmHWM"] / 1024
        figures["idle CPU, menu (%)"] = idle_cpu(proc.pid, idle_seconds)
        return figures
    finally:
        stop(proc)


def run_pipwick(watcher, pipwick, idle_seconds):
    t0 = time.monotonic()
    proc = subprocess.Popen([pipwick], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        (_, t_splash), = watcher.wait_for_maps(proc.pid, ["Quillmoor"], 20)
        # The backdrop and then the menu: both are titled Pipwick.
        maps = watcher.wait_for_maps(proc.pid, ["Pipwick", "Pipwick"], 20)
        t_menu = maps[-1][1]
        figures = {
            "first window (ms)": (t_splash - t0) * 1000,
            "menu shown (ms)": (t_menu - t0) * 1000,
            "CPU to menu (ms)": cpu_seconds(proc.pid) * 1000,
        }
        # By now every sound is decoded and kept.
        time.sleep(1.5)
        mem = memory_kib(proc.pid)
        figures["VmRSS, menu (MiB)"] = mem["VmRSS"] / 1024
        figures["VmHWM, menu (MiB)"] = mem["VmHWM"] / 1024
        figures["idle CPU, menu (%)"] = idle_cpu(proc.pid, idle_seconds)
        return figures
    finally:
        stop(proc)


def installed_size_mib(build):
    root = subprocess.run(["mktemp", "-d"], capture_output=True, text=True, check=True).stdout.strip()
    try:
        subprocess.run(["cmake", "--install", build, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=root),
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
    "first window (ms)": ("ratio", 2.0),
    "VmRSS, menu (MiB)": ("ratio", 1.5),
    "VmHWM, menu (MiB)": ("ratio", 1.5),
    "CPU to menu (ms)": ("ratio", 3.0),
    "idle CPU, menu (%)": ("abs", 0.0),
    "installed size (MiB)": ("abs", 5.0),
}


def describe(values):
    return f"{statistics.median(values):9.2f} ({min(values):.2f} to {max(values):.2f})"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    args = parser.parse_args()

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
    ours["installed size (MiB)"] = [installed_size_mib(args.build)]

    print(f"{'figure':26} {'Pipwick median (min to max)':34} {'floor median (min to max)':34} {'ratio':>7}  budget")
    for key, values in ours.items():
        floor_values = theirs.get(key)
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
        print(f"{key:26} {describe(values):34} {describe(floor_values) if floor_values else '':34} {ratio:>7}  {budget}")


if __name__ == "__main__":
    main()
