# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays whole questions of the real Pipwick from outside, for the robustness tests: starts the program
(alone, or under a tracer), waits for its windows, answers on both play screens, tells a right answer
from a wrong one by what appears on screen, notices any failure report, and listens to what the sound
server plays.

On the one-player screen a wrong answer brings the "Incorrect Answer" box and a right one brings no box
but shows the dancing smiley, so the test needs no knowledge of the question letter: it reads the
smiley's square from the screen."""

import os
import select
import subprocess
import sys
import tempfile
import threading
import time
import traceback

from driver import Gone, Program  # noqa: F401  (Gone is re-exported for the tests)
from Xlib import X, display as xdisplay

SKIPPED = 77

SINGLE = "Pipwick - Single Player"
TEAMS = "Pipwick - Multi Players"
INCORRECT = "Incorrect Answer"
QUIT_GAME = "Quit This Game?"
CONFIRM_EXIT = "Confirm Exit"
BLUE_TURN = "BLUE TEAM'S TURN"
SCORES = ("BLUE TEAM SCORES", "RED TEAM SCORES")
WINNER = "WE HAVE A WINNER!"
SHELL = "Pipwick"

# Where the animations stand on the one-player screen, in pixels of its client area (twips / 15).
DANCING_SMILEY = (616, 56, 57, 57)
# The smiley line is 697 x 33; its last rows are left out, where the face pictures may overlap it.
SMILEY_LINE = (16, 296, 697, 30)
# The animations' ground, &H00C0C0C0&.
LIGHT_GREY = (0xC0, 0xC0, 0xC0)
# A spot of bare window background on both play screens, right of the question letter: a pointer
# there re-arms hover-to-hear and speaks nothing.
BARE_BACKGROUND = (300, 20)
# The middle of the first answer's text on both play screens ("1)  x" at 360, 1320 twips).
FIRST_ANSWER = (40, 103)


class Failed(AssertionError):
    """A failure the test explains in a line; any other exception also prints where the test stood."""


def failed(game, failure):
    """Stops the program and gives the failure with its windows and what it printed, for the report."""
    if not isinstance(failure, Failed):
        traceback.print_exc()
    output = game.report()
    game.stop()
    return Failed(f"{failure}; windows {game.titles() if game.alive() else 'gone'}"
                  + (f"\nprogram output:\n{output[-3000:]}" if output.strip() else ""))


def require_session(sound=False):
    """Exits as skipped when there is no X display (or sound server), unless PIPWICK_REQUIRE_REAL asks
    for a failure instead."""
    problem = None
    if not os.environ.get("DISPLAY"):
        problem = "no X display"
    else:
        try:
            xdisplay.Display().close()
        except Exception as error:
            problem = f"cannot open the X display: {error}"
    if problem is None and sound:
        if not os.environ.get("PIPWICK_TEST_SINK"):
            problem = "no test sink (PIPWICK_TEST_SINK is unset)"
        elif subprocess.run(["pactl", "info"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode:
            problem = "no sound server"
    if problem is None:
        return
    print(problem)
    sys.exit(1 if os.environ.get("PIPWICK_REQUIRE_REAL") else SKIPPED)


def verdict(failures, passed):
    """Prints each failure, or else the line of what passed; returns the exit code."""
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print("PASS:", passed)
    return 0


def _children(pid):
    found = []
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children") as f:
                found += [int(child) for child in f.read().split()]
    except OSError:
        pass
    return found


class Game(Program):
    """The real program, started from a command line whose program (or traced program) is pipwick."""

    def __init__(self, command, env=None, cwd=None):
        # As Program's own start, but from a whole command, and with the output kept for the report.
        self.connect()
        self.output = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(command, env=env, cwd=cwd, stdout=self.output, stderr=subprocess.STDOUT)
        self.program_name = os.path.basename(command[-1])
        self._app_pid = None
        self.shell_windows = set()
        self.menu = None

    # -- whose windows

    def app_pid(self):
        """The process id of pipwick itself: the started process, or its descendant under a tracer."""
        if self._app_pid is None:
            pending = [self.proc.pid]
            while pending:
                pid = pending.pop()
                try:
                    exe = os.path.basename(os.readlink(f"/proc/{pid}/exe"))
                except OSError:
                    exe = ""
                if exe == self.program_name:
                    self._app_pid = pid
                    break
                pending += _children(pid)
        return self._app_pid

    def is_shown(self, window):
        return any(w.id == window.id for w, _ in self.windows())

    def report(self):
        self.output.seek(0)
        return self.output.read().decode(errors="replace")

    def _status_kib(self, field):
        with open(f"/proc/{self.app_pid()}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        raise AssertionError(f"no {field}")

    def rss_kib(self):
        """Resident memory."""
        return self._status_kib("VmRSS")

    def peak_virtual_kib(self):
        """The most address space the program has held at any time."""
        return self._status_kib("VmPeak")

    # -- keeping in step

    def settle(self, window, timeout=15.0):
        """Waits until the program has handled everything sent so far: it answers the window manager's
        ping from its event loop, after what came before."""
        self.ping(window, timeout)

    def drain(self):
        while self.d.pending_events():
            self.d.next_event()

    def wait_for_window(self, title, timeout=10.0):
        window = self.wait_for_title(title, timeout)
        self.focus(window)
        self.settle(window)
        return window

    def boxes(self):
        """Windows that are not the backdrop, the menu or a play screen: message boxes and dialogs."""
        return [(w, t) for w, t in self.windows()
                if w.id not in self.shell_windows and t not in (SINGLE, TEAMS)]

    def failure_reports(self):
        return [w for w, t in self.boxes() if t == SHELL]

    def wait_for_box(self, timeout=10.0):
        return self.wait(lambda: ([w for w, _ in self.boxes()] or [None])[-1], timeout, "a message box")

    def close_box(self, box, key="Return"):
        self.focus(box)
        self.key(key)
        self.wait(lambda: not self.is_shown(box), 10, "the box to close")

    # -- the shell

    def wait_for_menu(self, timeout=30.0):
        """Waits past the introduction for the menu over the backdrop."""
        def shell():
            titles = self.titles()
            return titles.count(SHELL) >= 2 and "Quillmoor" not in titles
        self.wait(shell, timeout, "the menu over the backdrop")
        shell_windows = [w for w, t in self.windows() if t == SHELL]
        self.shell_windows = {w.id for w in shell_windows}
        # The backdrop fills the screen; the menu is the small one.
        self.menu = min(shell_windows, key=lambda w: w.get_geometry().width)
        self.focus(self.menu)
        self.settle(self.menu)

    def play(self, option):
        """Chooses the number of players and plays. An access key clicks its button a moment later,
        when the button's pressed look ends, so Return straight after Alt+2 would play the earlier
        choice; Play's own access key queues its click behind the option's."""
        self.focus(self.menu)
        self.alt(option)
        self.alt("p")

    def open_single(self):
        self.play("1")
        screen = self.wait_for_window(SINGLE)
        self.move_to(screen, *BARE_BACKGROUND)
        return screen

    def open_teams(self):
        """Opens the team screen and answers its introduction box."""
        self.play("2")
        # The match starts while the screen loads, so its first box comes before the screen shows.
        box = self.wait_for_box()
        title = box.get_wm_name()
        if title != BLUE_TURN:
            raise AssertionError(f"the team screen opened with {title!r}, not {BLUE_TURN!r}")
        self.close_box(box)
        screen = self.wait_for_window(TEAMS)
        self.move_to(screen, *BARE_BACKGROUND)
        return screen

    def leave(self, screen, access_key):
        """Closes a play screen with its access key and Yes, and waits for the menu."""
        self.focus(screen)
        self.alt(access_key)
        box = self.wait_for_box()
        title = box.get_wm_name()
        if title != QUIT_GAME:
            raise AssertionError(f"closing the game asked {title!r}")
        self.close_box(box)
        self.wait(lambda: not self.is_shown(screen) and self.is_shown(self.menu), 10, "the menu to come back")
        self.settle(self.menu)

    def quit(self, timeout=15.0):
        """Quits from the menu with Yes, and returns the exit code."""
        self.focus(self.menu)
        self.alt("q")
        box = self.wait_for_box()
        title = box.get_wm_name()
        if title != CONFIRM_EXIT:
            raise AssertionError(f"Quit asked {title!r}")
        self.focus(box)
        self.key("Return")
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end after Quit and Yes")

    # -- the screens

    def move_to(self, screen, x, y):
        sx, sy, _, _ = self.geometry(screen)
        self.move(sx + x, sy + y)

    def pixels(self, window, area):
        """The colours of an area of a window, as (r, g, b) tuples, row by row; the part of the area
        outside the window is left out (the smiley line runs past the one-player window's edge)."""
        x, y, w, h = area
        size = window.get_geometry()
        w, h = min(w, size.width - x), min(h, size.height - y)
        image = window.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
        data = image.data if isinstance(image.data, (bytes, bytearray)) else image.data.encode("latin-1")
        # 32 bits a pixel, blue first.
        return [(data[i + 2], data[i + 1], data[i]) for i in range(0, len(data), 4)]

    def background(self, screen):
        return self.pixels(screen, (*BARE_BACKGROUND, 1, 1))[0]

    def smiley_shown(self, screen, ground):
        x, y, w, h = DANCING_SMILEY
        # A cross through the square is enough: hidden, all of it is bare window background.
        row = self.pixels(screen, (x, y + h // 2, w, 1))
        column = self.pixels(screen, (x + w // 2, y, 1, h))
        return any(p != ground for p in row + column)

    def answer_single(self, screen, digit, ground, timeout=10.0):
        """Types a digit on the one-player screen. Returns "right" (no box; the smiley shows) or the box
        that came up."""
        self.key(digit)

        def outcome():
            boxes = self.boxes()
            if boxes:
                return boxes[-1][0]
            if self.smiley_shown(screen, ground):
                return "right"
            return None
        return self.wait(outcome, timeout, f"the answer to {digit}")

    def next_question(self, screen, ground):
        """After a right answer the focus is on Next Question, which Space clicks at once."""
        self.focus(screen)
        self.key("space")
        self.wait(lambda: not self.smiley_shown(screen, ground), 10, "the next question")

    # -- quicker, for long sessions: the X server's notices of windows mapped and unmapped

    def next_event(self, timeout):
        """The next event from the X server, or None when none comes within the timeout."""
        if not self.d.pending_events():
            ready, _, _ = select.select([self.d.fileno()], [], [], timeout)
            if not ready and not self.d.pending_events():
                return None
        return self.d.next_event() if self.d.pending_events() else None

    def _is_box(self, window):
        if window.id in self.shell_windows or self._pid(window) != self.app_pid():
            return False
        try:
            return (window.get_wm_name() or "") not in (SINGLE, TEAMS)
        except Exception:
            return False

    def answer_quickly(self, screen, digit, ground, timeout=20.0):
        """As answer_single, but waiting on the X server's notice of a new window."""
        self.key(digit)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            e = self.next_event(0.002)
            if e is not None:
                if e.type == X.MapNotify and self._is_box(e.window):
                    return e.window
                continue
            if self.smiley_shown(screen, ground):
                return "right"
            if not self.alive():
                raise Gone(f"the program ended (exit {self.proc.returncode}) after the answer {digit}")
        raise AssertionError(f"neither a box nor the smiley after the answer {digit}; windows: {self.titles()}")

    def next_box(self, timeout=20.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            e = self.next_event(0.05)
            if e is not None and e.type == X.MapNotify and self._is_box(e.window):
                return e.window
            if e is None and not self.alive():
                raise Gone(f"the program ended (exit {self.proc.returncode}) waiting for a box")
        raise AssertionError(f"no box came; windows: {self.titles()}")

    def close_quickly(self, box, key="Return", timeout=20.0):
        self.focus(box)
        self.key(key)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            e = self.next_event(0.05)
            if e is not None and e.type in (X.UnmapNotify, X.DestroyNotify) and e.window.id == box.id:
                return
            if e is None and not self.is_shown(box):
                return
        raise AssertionError(f"the box did not close; windows: {self.titles()}")


class Monitor:
    """Records what the sound server plays into the test sink, from its monitor, keeping the time at
    which each stretch of samples arrived."""

    RATE = 44100

    def __init__(self):
        sink = os.environ["PIPWICK_TEST_SINK"]
        self.proc = subprocess.Popen(
            ["parec", "-d", sink + ".monitor", "--raw", "--format=s16le", f"--rate={self.RATE}", "--channels=1",
             "--latency-msec=10"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.chunks = []  # (arrival time, samples)
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()
        deadline = time.monotonic() + 10
        while not self.chunks:
            if time.monotonic() > deadline:
                raise AssertionError("parec records nothing from the test sink's monitor")
            time.sleep(0.01)

    def _read(self):
        fd = self.proc.stdout.fileno()
        rest = b""
        while True:
            data = os.read(fd, 65536)
            if not data:
                return
            data = rest + data
            usable = len(data) - len(data) % 2
            rest = data[usable:]
            samples = memoryview(data[:usable]).cast("h")
            with self.lock:
                self.chunks.append((time.monotonic(), samples))

    def peak(self, start, end):
        """The loudest sample that arrived between two moments (time.monotonic())."""
        loudest = 0
        with self.lock:
            chunks = [samples for when, samples in self.chunks if start <= when <= end]
        for samples in chunks:
            if len(samples):
                loudest = max(loudest, max(samples), -min(samples))
        return loudest

    def samples(self, start, end):
        """The samples that arrived between two moments, in order."""
        with self.lock:
            chunks = [samples for when, samples in self.chunks if start <= when <= end]
        return [sample for chunk in chunks for sample in chunk]

    def listen(self, start, seconds):
        """Waits until a stretch has been recorded, and returns its peak."""
        end = start + seconds
        while time.monotonic() < end + 0.05:
            time.sleep(0.01)
        return self.peak(start, end)

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
