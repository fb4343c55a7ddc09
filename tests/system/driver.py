# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the real Pipwick program from outside, through the X server, as a child at the keyboard and
mouse would: it sees windows come and go by their titles and sends real key presses, pointer moves
and clicks with the XTEST extension."""

import os
import signal
import subprocess
import time

from Xlib import X, XK, Xatom, display as xdisplay
from Xlib.error import XError
from Xlib.ext import xtest
from Xlib.protocol import event as xevent


def private_display(depth=24):
    """Starts an X server of its own for one test, of that colour depth, with a black root; returns the
    server's process and the display's name."""
    for number in range(150, 250):
        if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        server = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", f"800x600x{depth}", "-br",
                                   "-nolisten", "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        name = f":{number}"
        for _ in range(100):
            try:
                xdisplay.Display(name).close()
                return server, name
            except Exception:
                if server.poll() is not None:
                    break
                time.sleep(0.05)
        server.kill()
        server.wait()
    raise RuntimeError(f"no X server of depth {depth} would start")


def game_files():
    """The game's own files in the Sounds folder, as (kind, name), from the one list of them."""
    listed = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "media", "GameFiles.txt")
    with open(listed) as f:
        return [tuple(line.split()) for line in f if line.strip() and not line.startswith("#")]


def game_file_names(kind):
    return [name for k, name in game_files() if k == kind]


class Gone(Exception):
    """The program ended."""


class Program:
    def __init__(self, path, env=None, stderr=None):
        self.connect()
        self.proc = subprocess.Popen([path], env=env, stdout=subprocess.DEVNULL,
                                     stderr=stderr if stderr is not None else subprocess.DEVNULL)

    def connect(self):
        """Opens this driver's own connection to the X display."""
        self.d = xdisplay.Display()
        # Windows come and go under our feet; a request about one that just went is no failure.
        self.d.set_error_handler(lambda error, request: None)
        self.root = self.d.screen().root
        # Structure notify on the root also brings the program's answers to window-manager pings.
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask | X.StructureNotifyMask)
        self.d.sync()
        self.pid_atom = self.d.intern_atom("_NET_WM_PID")
        self.type_atom = self.d.intern_atom("_NET_WM_WINDOW_TYPE")
        self.dialog_type = self.d.intern_atom("_NET_WM_WINDOW_TYPE_DIALOG")

    def reconnect(self):
        try:
            self.d.close()
        except Exception:
            pass
        self.connect()

    # -- windows

    def _pid(self, window):
        try:
            prop = window.get_full_property(self.pid_atom, Xatom.CARDINAL)
            return prop.value[0] if prop else None
        except Exception:
            return None

    def app_pid(self):
        """The process whose windows are the program's: the one started."""
        return self.proc.pid

    def windows(self):
        """The program's visible top-level windows, as (window, title), newest last."""
        found = []
        pid = self.app_pid()
        if pid is None:
            return found
        try:
            children = self.root.query_tree().children
        except Exception:
            return found
        for w in children:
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

    def wait(self, condition, timeout=10.0, what="condition"):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.alive():
                raise Gone(f"the program ended (exit {self.proc.returncode}) waiting for {what}")
            result = condition()
            if result:
                return result
            time.sleep(0.02)
        raise TimeoutError(f"timed out waiting for {what}; windows: {self.titles()}")

    def wait_for_title(self, title, timeout=10.0):
        def find():
            for w, t in self.windows():
                if t == title:
                    return w
            return None
        return self.wait(find, timeout, f"a window titled {title!r}")

    def wait_until_gone(self, title, timeout=10.0):
        self.wait(lambda: title not in self.titles(), timeout, f"{title!r} to close")

    def focus(self, window):
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        window.configure(stack_mode=X.Above)
        self.d.sync()

    def ping(self, window, timeout=15.0):
        """Sends the window manager's ping to a window of the program and waits for the answer, which
        the program gives from its event loop once it has handled everything sent before."""
        protocols = self.d.intern_atom("WM_PROTOCOLS")
        net_wm_ping = self.d.intern_atom("_NET_WM_PING")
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
                self.d.sync()
                resend = time.monotonic() + 2.0
            while self.d.pending_events():
                e = self.d.next_event()
                if e.type == X.ClientMessage and e.client_type == protocols:
                    if e.data[1][0] == net_wm_ping and e.data[1][1] in stamps:
                        return
            if not self.alive():
                raise Gone(f"the program ended (exit {self.proc.returncode}) while pinged")
            time.sleep(0.002)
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
