# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the real Pipwick program from outside, through the X server, as a child at the keyboard and
mouse would: starts it (alone, or under a tracer), sees its windows come and go by their titles, sends
real key presses, pointer moves and clicks with the XTEST extension, answers on both play screens,
tells a right answer from a wrong one by what appears on screen, notices any failure report, and
listens to what the sound server plays.

On the one-player screen a wrong answer brings the "Incorrect Answer" box and a right one brings no box
but shows the dancing smiley, so a test needs no knowledge of the question letter: it reads the
smiley's square from the screen."""

import contextlib
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback

from Xlib import X, XK, Xatom, display as xdisplay
from Xlib.error import XError  # noqa: F401  (for the tests)
from Xlib.ext import xtest
from Xlib.protocol import event as xevent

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
ABOUT = "About Pipwick"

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
# How long a test waits for the program to do what it was asked before it gives up on it. The sanitizer
# build is several times slower than the Release build, and has taken tens of seconds to put up a
# message box beside a build of the same priority. What a test waits for it sees as soon as it comes:
# only a failure waits this long.
PATIENCE = 60.0


def game_files():
    """The game's own files in the Sounds folder, as (kind, name), from the one list of them."""
    listed = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "media", "GameFiles.txt")
    with open(listed) as f:
        return [tuple(line.split()) for line in f if line.strip() and not line.startswith("#")]


def game_file_names(kind):
    return [name for k, name in game_files() if k == kind]


class Failed(AssertionError):
    """A failure the test explains in a line; any other exception also prints where the test stood."""


def failed(game, failure):
    """Stops the program and gives the failure with its windows and what it printed, for the report."""
    if not isinstance(failure, Failed):
        traceback.print_exc()
    output = game.report()
    where = f"windows {game.titles()}; {game.focus_report()}" if game.alive() else "windows gone"
    game.stop()
    return Failed(f"{failure}; {where}" + (f"\nprogram output:\n{output[-3000:]}" if output.strip() else ""))


def require_session(sound=False, tools=()):
    """Exits as skipped when there is no X display (or sound server), or a tool the test needs is not
    installed, unless PIPWICK_REQUIRE_REAL asks for a failure instead."""
    problem = None
    missing = [tool for tool in tools if not shutil.which(tool)]
    if missing:
        problem = "not installed: " + ", ".join(missing)
    elif not os.environ.get("DISPLAY"):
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


@contextlib.contextmanager
def private_display(depth=24):
    """An X server of the test's own, of that colour depth, with a black root, for the length of a with
    block; gives the display's name."""
    ready, told = os.pipe()
    # The server takes the first free display number itself and writes it once it accepts connections.
    server = subprocess.Popen(["Xvfb", "-displayfd", str(told), "-screen", "0", f"800x600x{depth}", "-br",
                               "-nolisten", "tcp"], pass_fds=(told,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(told)
    try:
        with os.fdopen(ready) as answer:
            if not select.select([answer], [], [], 30)[0]:
                raise RuntimeError(f"the X server of depth {depth} did not start within 30 s")
            number = answer.readline().strip()
        if not number.isdigit():
            raise RuntimeError(f"the X server of depth {depth} did not start (exit {server.wait()})")
        yield f":{number}"
    finally:
        server.terminate()
        server.wait()


def window_manager(d):
    """The name of the window manager running on a display (its check window names itself), or None."""
    check = d.intern_atom("_NET_SUPPORTING_WM_CHECK")
    try:
        prop = d.screen().root.get_full_property(check, Xatom.WINDOW)
        if not prop or not len(prop.value):
            return None
        window = d.create_resource_object("window", prop.value[0])
        own = window.get_full_property(check, Xatom.WINDOW)
        if not own or own.value[0] != prop.value[0]:
            return None
        name = window.get_full_property(d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING"))
        return name.value.decode() if name else "unnamed"
    except Exception:
        return None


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


class Gone(Exception):
    """The program ended."""


def answers_ping(d, window, timeout, running=lambda: None):
    """Sends the window manager's ping to a window and waits for its program's answer; returns whether
    it came within the timeout. The answers come to the root window, whose structure the connection must
    watch; running() is called while waiting, to raise when the program is gone."""
    protocols = d.intern_atom("WM_PROTOCOLS")
    net_wm_ping = d.intern_atom("_NET_WM_PING")
    stamps = set()
    deadline = time.monotonic() + timeout
    resend = 0.0
    while time.monotonic() < deadline:
        # Ping again every few seconds: any answer shows the event loop runs.
        if time.monotonic() >= resend:
            stamp = (int(time.monotonic() * 1000) + len(stamps)) & 0x7FFFFFFF
            stamps.add(stamp)
            window.send_event(xevent.ClientMessage(window=window, client_type=protocols,
                                                   data=(32, [net_wm_ping, stamp, window.id, 0, 0])))
            d.sync()
            resend = time.monotonic() + 2.0
        while d.pending_events():
            e = d.next_event()
            if e.type == X.ClientMessage and e.client_type == protocols:
                if e.data[1][0] == net_wm_ping and e.data[1][1] in stamps:
                    return True
        running()
        time.sleep(0.002)
    return False


def settled(window_id, timeout=PATIENCE):
    """For a shell script: whether the program that owns a window of $DISPLAY has handled everything it
    was sent so far, as Program.settle waits for it."""
    d = xdisplay.Display()
    try:
        d.set_error_handler(lambda error, request: None)
        d.screen().root.change_attributes(event_mask=X.StructureNotifyMask)
        window = d.create_resource_object("window", window_id)
        return all(answers_ping(d, window, timeout) for _ in range(2))
    finally:
        d.close()


class Program:
    """The real program, started alone or under a tracer, on the X display of its environment; what it
    prints is kept for the report."""

    def __init__(self, program, arguments=(), env=None, cwd=None, stdout=True, tracer=()):
        """tracer: a command line that runs the program (strace and its options); stdout False leaves
        standard output out of the report, which then holds standard error alone."""
        self.display_name = (env if env is not None else os.environ).get("DISPLAY")
        self.connect()
        self.output = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([*tracer, program, *arguments], env=env, cwd=cwd,
                                     stdout=self.output if stdout else subprocess.DEVNULL,
                                     stderr=subprocess.STDOUT if stdout else self.output)
        self.program_name = os.path.basename(program)
        self._app_pid = None
        self.shell_windows = set()
        self.menu = None

    def connect(self):
        """Opens this driver's own connection to the X display."""
        self.d = xdisplay.Display(self.display_name)
        # Windows come and go under our feet; a request about one that just went is no failure.
        self.d.set_error_handler(lambda error, request: None)
        self.root = self.d.screen().root
        self._probe = None
        # Structure notify on the root also brings the program's answers to window-manager pings.
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask | X.StructureNotifyMask)
        self.d.sync()
        self.pid_atom = self.d.intern_atom("_NET_WM_PID")
        self.client_list = self.d.intern_atom("_NET_CLIENT_LIST")
        self.active_atom = self.d.intern_atom("_NET_ACTIVE_WINDOW")
        self.type_atom = self.d.intern_atom("_NET_WM_WINDOW_TYPE")
        self.dialog_type = self.d.intern_atom("_NET_WM_WINDOW_TYPE_DIALOG")

    # -- windows

    def _pid(self, window):
        try:
            prop = window.get_full_property(self.pid_atom, Xatom.CARDINAL)
            return prop.value[0] if prop else None
        except Exception:
            return None

    def window_manager(self):
        """The name of the window manager that runs on the display, or None."""
        return window_manager(self.d)

    def top_levels(self):
        """Every top-level window: the window manager's clients where one runs (the root's children are
        then its frames), else the root's children."""
        try:
            clients = self.root.get_full_property(self.client_list, Xatom.WINDOW)
            if clients is not None and self.window_manager():
                return [self.d.create_resource_object("window", w) for w in clients.value]
            return self.root.query_tree().children
        except Exception:
            return []

    def windows(self):
        """The program's visible top-level windows, as (window, title), newest last."""
        found = []
        pid = self.app_pid()
        if pid is None:
            return found
        for w in self.top_levels():
            try:
                if w.get_attributes().map_state != X.IsViewable or self._pid(w) != pid:
                    continue
                found.append((w, w.get_wm_name() or ""))
            except Exception:
                continue
        return found

    def is_box(self, window):
        """A message box or the font dialog. The menu, the splash and the About box are transient
        windows too (tool windows), but no boxes: their type tells them apart."""
        try:
            prop = window.get_full_property(self.type_atom, Xatom.ATOM)
            return bool(prop) and self.dialog_type in prop.value
        except Exception:
            return False

    def titles(self):
        return [title for _, title in self.windows()]

    def alive(self):
        return self.proc.poll() is None

    def wait(self, condition, timeout=PATIENCE, what="condition"):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.alive():
                raise Gone(f"the program ended (exit {self.proc.returncode}) waiting for {what}")
            result = condition()
            if result:
                return result
            time.sleep(0.02)
        raise TimeoutError(f"timed out waiting for {what}; windows: {self.titles()}")

    def wait_for_title(self, title, timeout=PATIENCE):
        def find():
            for w, t in self.windows():
                if t == title:
                    return w
            return None
        return self.wait(find, timeout, f"a window titled {title!r}")

    def wait_until_gone(self, title, timeout=PATIENCE):
        self.wait(lambda: title not in self.titles(), timeout, f"{title!r} to close")

    def focus(self, window):
        """Brings a window to the front with the keyboard focus: through the window manager where one
        runs, as a taskbar does, else directly."""
        if not self.window_manager():
            window.set_input_focus(X.RevertToParent, X.CurrentTime)
            window.configure(stack_mode=X.Above)
            self.d.sync()
            return
        self.root.send_event(xevent.ClientMessage(window=window, client_type=self.active_atom,
                                                  data=(32, [2, X.CurrentTime, 0, 0, 0])),
                             event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.d.sync()
        # The window may be active already, with a focus the window manager is still to give elsewhere on
        # its way (a window the program itself activated): only once the manager has handled the request
        # does the window's being active say anything. Then, it may call it active before the window has
        # taken the keys.
        self.sync_window_manager()
        self.wait(lambda: self.active() == window.id and self.has_keys(window), PATIENCE,
                  "the window manager to activate the window and give it the keys")

    def sync_window_manager(self, timeout=30.0):
        """Waits until the window manager has handled everything sent before: it answers a request for
        the frame of a window (an unmapped one of the driver's own) in its turn."""
        if self._probe is None:
            self._probe = self.root.create_window(0, 0, 10, 10, 0, X.CopyFromParent)
        extents = self.d.intern_atom("_NET_FRAME_EXTENTS")
        self._probe.delete_property(extents)
        self.root.send_event(xevent.ClientMessage(window=self._probe,
                                                  client_type=self.d.intern_atom("_NET_REQUEST_FRAME_EXTENTS"),
                                                  data=(32, [0, 0, 0, 0, 0])),
                             event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.d.sync()
        self.wait(lambda: self._probe.get_full_property(extents, Xatom.CARDINAL), timeout,
                  "the window manager to answer")

    def active(self):
        """The window that the window manager says is active, or None."""
        prop = self.root.get_full_property(self.active_atom, Xatom.WINDOW)
        return prop.value[0] if prop and len(prop.value) and prop.value[0] else None

    def has_keys(self, window):
        """Whether the X server gives the keys to the window, or to a window inside it."""
        try:
            focus = self.d.get_input_focus().focus
            while not isinstance(focus, int) and focus.id != self.root.id:
                if focus.id == window.id:
                    return True
                focus = focus.query_tree().parent
        except XError:
            pass
        return False

    def focus_report(self):
        """Which window the window manager says is active and which has the keys, for a failure's report:
        a key that went astray went where the keys are."""
        def named(window):
            try:
                return f"{window.get_wm_name()!r} ({hex(window.id)})"
            except Exception:
                return hex(window.id)
        try:
            active = self.active()
            keys = self.d.get_input_focus().focus
            return (f"active: {named(self.d.create_resource_object('window', active)) if active else None}; "
                    f"keys: {keys if isinstance(keys, int) else named(keys)}")
        except Exception as error:
            return f"focus unknown ({error})"

    def ping(self, window, timeout=PATIENCE):
        """Sends the window manager's ping to a window of the program and waits for the answer, which
        the program gives from its event loop as it reads the ping, after what came before."""
        def running():
            if not self.alive():
                raise Gone(f"the program ended (exit {self.proc.returncode}) while pinged")
        if not answers_ping(self.d, window, timeout, running):
            raise AssertionError(f"the program did not answer for {timeout} s; windows: {self.titles()}")

    # -- input

    def _keycode(self, name):
        keysym = XK.string_to_keysym(name)
        if keysym == 0 and len(name) == 1:
            keysym = ord(name)
        return self.d.keysym_to_keycode(keysym)

    def key(self, name, modifiers=()):
        """Presses and releases a key: a character ("3"), or a keysym name ("Return", "Escape")."""
        mods = [self._keycode(m) for m in modifiers]
        for code in mods:
            xtest.fake_input(self.d, X.KeyPress, code)
        code = self._keycode(name)
        xtest.fake_input(self.d, X.KeyPress, code)
        xtest.fake_input(self.d, X.KeyRelease, code)
        for code in reversed(mods):
            xtest.fake_input(self.d, X.KeyRelease, code)
        self.d.sync()

    def alt(self, letter):
        self.key(letter, ("Alt_L",))

    def move(self, x, y):
        xtest.fake_input(self.d, X.MotionNotify, x=int(x), y=int(y))
        self.d.sync()

    def click(self, x, y, button=1):
        self.move(x, y)
        xtest.fake_input(self.d, X.ButtonPress, button)
        xtest.fake_input(self.d, X.ButtonRelease, button)
        self.d.sync()

    def geometry(self, window):
        g = window.get_geometry()
        pos = window.translate_coords(self.root, 0, 0)
        return -pos.x, -pos.y, g.width, g.height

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

    def heap_kib(self):
        """Anonymous resident memory: the heap and the like, without the program's and libraries' files
        that come and go from memory as the system likes."""
        return self._status_kib("RssAnon")

    def peak_virtual_kib(self):
        """The most address space the program has held at any time."""
        return self._status_kib("VmPeak")

    # -- keeping in step

    def settle(self, window, timeout=PATIENCE):
        """Waits until the program has handled everything sent so far. It answers the window manager's
        ping as soon as it reads it, before it hands what it read with it on to its windows; a second
        ping, sent once the first is answered, is read only after that, and after what the windows then
        queued for themselves."""
        for _ in range(2):
            self.ping(window, timeout)

    def drain(self):
        while self.d.pending_events():
            self.d.next_event()

    def wait_for_window(self, title, timeout=PATIENCE):
        window = self.wait_for_title(title, timeout)
        self.focus(window)
        self.settle(window)
        return window

    def boxes(self):
        """Windows that are not the backdrop, the menu, the About box or a play screen: message boxes and
        dialogs."""
        return [(w, t) for w, t in self.windows()
                if w.id not in self.shell_windows and t not in (SINGLE, TEAMS, ABOUT)]

    def failure_reports(self):
        return [w for w, t in self.boxes() if t == SHELL]

    def wait_for_box(self, timeout=PATIENCE):
        return self.wait(lambda: ([w for w, _ in self.boxes()] or [None])[-1], timeout, "a message box")

    def expect_box(self, title, cause):
        """Waits for the box that cause brings, which must be titled title."""
        box = self.wait_for_box()
        shown = box.get_wm_name()
        if shown != title:
            raise AssertionError(f"{cause} brought {shown!r}, not {title!r}")
        return box

    def close_box(self, box, key="Return"):
        self.focus(box)
        self.key(key)
        self.wait(lambda: not self.is_shown(box), PATIENCE, "the box to close")

    # -- the shell

    def wait_for_menu(self, timeout=PATIENCE, focus=True):
        """Waits past the introduction for the menu over the backdrop; then, unless told not to, gives it
        the keys."""
        def shell():
            titles = self.titles()
            return titles.count(SHELL) >= 2 and "Quillmoor" not in titles
        self.wait(shell, timeout, "the menu over the backdrop")
        shell_windows = [w for w, t in self.windows() if t == SHELL]
        self.shell_windows = {w.id for w in shell_windows}
        # The backdrop fills the screen; the menu is the small one.
        self.menu = min(shell_windows, key=lambda w: w.get_geometry().width)
        if focus:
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
        self.close_box(self.expect_box(BLUE_TURN, "opening the team screen"))
        screen = self.wait_for_window(TEAMS)
        self.move_to(screen, *BARE_BACKGROUND)
        return screen

    def leave(self, screen, access_key):
        """Closes a play screen with its access key and Yes, and waits for the menu."""
        self.focus(screen)
        self.alt(access_key)
        self.close_box(self.expect_box(QUIT_GAME, "closing the game"))
        self.wait(lambda: not self.is_shown(screen) and self.is_shown(self.menu), PATIENCE, "the menu to come back")
        self.settle(self.menu)

    def quit(self, timeout=PATIENCE):
        """Quits from the menu with Yes, and returns the exit code."""
        self.focus(self.menu)
        self.alt("q")
        box = self.expect_box(CONFIRM_EXIT, "Quit")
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

    def answer_single(self, screen, digit, ground, timeout=PATIENCE):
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
        self.wait(lambda: not self.smiley_shown(screen, ground), PATIENCE, "the next question")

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

    def answer_quickly(self, screen, digit, ground, timeout=PATIENCE):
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

    def next_box(self, timeout=PATIENCE):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            e = self.next_event(0.05)
            if e is not None and e.type == X.MapNotify and self._is_box(e.window):
                return e.window
            if e is None and not self.alive():
                raise Gone(f"the program ended (exit {self.proc.returncode}) waiting for a box")
        raise AssertionError(f"no box came; windows: {self.titles()}")

    def close_quickly(self, box, key="Return", timeout=PATIENCE):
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

    # -- ending

    def stop(self):
        if self.alive():
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.d.close()


def play_under(manager, program, scenario, env=None):
    """Plays a scenario on the real program under a window manager started for it in a session of its own
    (its process), and ends both. scenario(game) gives the failures it noted and the line of what passed; returns the exit code."""
    game = None
    try:
        game = Program(program, env=env)
        try:
            failures, passed = scenario(game)
        except (Failed, Gone, AssertionError, TimeoutError) as failure:
            raise failed(game, failure)
        game.stop()
        return verdict(failures, passed)
    except Failed as failure:
        return verdict([str(failure)], "")
    finally:
        if game is not None and game.alive():
            game.stop()
        # With what it started (a session bus, XWayland): started in a session of its own, it leads a
        # process group.
        for sent in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(manager.pid, sent)
                manager.wait(PATIENCE)
                break
            except (ProcessLookupError, subprocess.TimeoutExpired):
                continue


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

    def wait_for_quiet(self, loudest, seconds=0.2, timeout=10.0):
        """Waits until nothing louder than loudest has been recorded for a while, so that what is recorded
        next is no tail of an earlier sound."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            now = time.monotonic()
            if self.peak(now - seconds, now) <= loudest and self.chunks[0][0] <= now - seconds:
                return
            time.sleep(0.02)
        raise AssertionError(f"the test sink did not fall quiet within {timeout} s")

    def wait_until_heard(self, start, loud, timeout=10.0):
        """Waits until a sample louder than loud has arrived since start (time.monotonic()), and returns
        the peak so far: on a busy machine the program, the sound server or the recorder may each be
        late, and a sound that must be heard is waited for rather than listened for a fixed time."""
        deadline = time.monotonic() + timeout
        while (peak := self.peak(start, time.monotonic())) < loud and time.monotonic() < deadline:
            time.sleep(0.02)
        return peak

    def sound_from(self, start, loud, seconds, timeout=10.0):
        """The samples from the first one louder than loud after start on, once that many seconds of
        them have arrived; None when nothing that loud came."""
        if self.wait_until_heard(start, loud, timeout) < loud:
            return None
        deadline = time.monotonic() + timeout
        while True:
            heard = self.samples(start, time.monotonic())
            first = next(i for i, sample in enumerate(heard) if abs(sample) >= loud)
            if len(heard) - first >= seconds * self.RATE or time.monotonic() > deadline:
                return heard[first:]
            time.sleep(0.02)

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
