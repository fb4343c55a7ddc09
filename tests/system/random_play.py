#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays the real program as a small child would, from outside through X input: a long seeded stream of
clicks anywhere on its windows, pointer moves over letters and background, digits, letters, Enter,
Esc, Alt with every access key, closing windows, and every message box answered at random.

Passes when the program never crashes, never hangs (it answers a ping at every step), prints no
sanitizer or invariant report, and exits cleanly whenever it is quit (it is then started again).

    random_play.py <pipwick> <events> [seed]
"""

import os
import random
import subprocess
import sys
import time
from collections import deque

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import PATIENCE, Gone, Program, XError, require_session  # noqa: E402
from Xlib import X  # noqa: E402
from Xlib.protocol import event as xevent  # noqa: E402

ACCESS_KEYS = "pq12xnamsof"
KEYS = list("0123456789") + list("abcdefghijklmnopqrstuvwxyz") + ["Return", "Escape", "Tab", "space", "Up", "Down"]
# How long one window is given to answer a ping before the program's windows are looked at again.
PING_ROUND = 5.0
REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "invariant broken")


class Player:
    def __init__(self, program_path, seed):
        self.path = program_path
        self.rng = random.Random(seed)
        self.starts = 0
        self.seen = set()
        self.program = None
        # What was done last, to tell how a failure came about.
        self.trail = deque(maxlen=40)
        self.start()

    def start(self):
        self.starts += 1
        self.program = Program(self.path)
        d = self.program.d
        self.wm_protocols = d.intern_atom("WM_PROTOCOLS")
        self.wm_delete = d.intern_atom("WM_DELETE_WINDOW")
        self.program.wait(lambda: self.program.windows(), PATIENCE, "the first window")

    def check_reports(self):
        text = self.program.report()
        for marker in REPORTS:
            if marker in text:
                raise AssertionError(f"{marker} in the program's output:\n{text[-4000:]}")

    # -- what a child does

    def top_windows(self):
        return self.program.windows()

    def dialogs(self):
        return [(w, title) for w, title in self.top_windows() if self.program.is_box(w)]

    def focus_top(self):
        windows = self.top_windows()
        if windows:
            self.program.focus(windows[-1][0])

    def random_point(self, window):
        x, y, w, h = self.program.geometry(window)
        return x + self.rng.randrange(max(w, 1)), y + self.rng.randrange(max(h, 1))

    def act(self):
        p = self.program
        dialogs = self.dialogs()
        self.seen.update(title for _, title in dialogs)
        if dialogs and self.rng.random() < 0.7:
            # A box is up: answer it like a child would, any which way.
            w, title = dialogs[-1]
            p.focus(w)
            choice = self.rng.random()
            self.trail.append(f"answer box {title!r} ({choice:.2f})")
            if choice < 0.45:
                p.key("Return")
            elif choice < 0.7:
                p.key("Escape")
            elif choice < 0.85:
                p.key("Tab")
                p.key("Return")
            else:
                p.click(*self.random_point(w))
            return
        windows = self.top_windows()
        if not windows:
            return
        self.seen.update(title for _, title in windows)
        choice = self.rng.random()
        if choice < 0.30:
            # A window manager would focus what is clicked.
            w, title = self.rng.choice(windows)
            p.focus(w)
            point = self.random_point(w)
            self.trail.append(f"click {point} on {title!r}")
            p.click(*point)
        elif choice < 0.55:
            w, title = self.rng.choice(windows)
            self.trail.append(f"moves over {title!r}")
            for _ in range(self.rng.randrange(1, 6)):
                p.move(*self.random_point(w))
        elif choice < 0.80:
            if self.rng.random() < 0.3:
                self.focus_top()
            key = self.rng.choice(KEYS)
            self.trail.append(f"key {key}")
            p.key(key)
        elif choice < 0.95:
            if self.rng.random() < 0.3:
                self.focus_top()
            key = self.rng.choice(ACCESS_KEYS)
            self.trail.append(f"alt+{key}")
            p.alt(key)
        else:
            w, title = self.rng.choice(windows)
            self.trail.append(f"close {title!r}")
            self.close(w)

    def close(self, window):
        message = xevent.ClientMessage(window=window, client_type=self.wm_protocols,
                                       data=(32, [self.wm_delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message)
        self.program.d.sync()

    # -- is it still with us?

    def stacks(self):
        """Every thread's stack of the program, to show where it hangs."""
        try:
            out = subprocess.run(["gdb", "-batch", "-p", str(self.program.proc.pid), "-ex", "thread apply all bt 25"],
                                 capture_output=True, text=True, timeout=120)
            return out.stdout[-12000:]
        except (OSError, subprocess.TimeoutExpired) as e:
            return f"(no stacks: {e})"

    def ping(self, timeout=60.0):
        # A slow answer under a sanitizer on a loaded machine is no hang; a minute without one is.
        """Sends the window manager's ping to a window of the program and waits for its answer."""
        # Any of its windows answering shows the event loop runs. A window may go while it is pinged (the
        # splash, a box just answered), and a window that is gone answers nothing: ask in short rounds,
        # each to the windows the program has then.
        deadline = time.monotonic() + timeout
        failure = None
        while time.monotonic() < deadline:
            windows = self.program.windows()
            if not windows:
                return
            for window, _ in reversed(windows):
                try:
                    self.program.ping(window, max(0.1, min(PING_ROUND, deadline - time.monotonic())))
                    return
                except AssertionError as error:
                    failure = error
        raise AssertionError(f"{failure}\n{self.describe_windows()}\n{self.stacks()}")

    def describe_windows(self):
        lines = ["the program's windows:"]
        for w, title in self.program.windows():
            try:
                x, y, width, height = self.program.geometry(w)
                owner = w.get_wm_transient_for()
                lines.append(f"  0x{w.id:x} {title!r} at {x},{y} {width}x{height}"
                             + (f" over 0x{owner.id:x}" if owner is not None else ""))
            except XError:
                lines.append(f"  0x{w.id:x} {title!r} (gone)")
        return "\n".join(lines)

    def run(self, events):
        for n in range(events):
            try:
                try:
                    self.act()
                except XError:
                    pass  # the window went while we aimed at it
                time.sleep(self.rng.choice((0, 0.002, 0.01, 0.03)))
                if n % 10 == 0:
                    self.ping()
            except Gone:
                pass
            if not self.program.alive():
                code = self.program.proc.returncode
                self.check_reports()
                if code != 0:
                    raise AssertionError(f"the program ended with {code} after {n} events:\n{self.program.report()[-4000:]}")
                self.program.d.close()
                self.start()
            if n % 100 == 0:
                self.check_reports()
        self.ping()
        self.check_reports()
        self.program.stop()
        self.check_reports()


def main():
    path, events = sys.argv[1], int(sys.argv[2])
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 20261213
    require_session()
    player = Player(path, seed)
    started = time.monotonic()
    try:
        player.run(events)
    except Exception as failure:
        print(f"FAIL (seed {seed}): {failure}")
        print("last actions, oldest first:\n  " + "\n  ".join(player.trail))
        sys.exit(1)
    print(f"PASS: {events} events (seed {seed}) in {time.monotonic() - started:.0f} s; "
          f"the program was started {player.starts} time(s); "
          f"windows seen: {sorted(player.seen)}")


if __name__ == "__main__":
    main()
