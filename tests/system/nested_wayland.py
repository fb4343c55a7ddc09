#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program on a GNOME desktop on Wayland: mutter as a Wayland compositor, nested in a window of
the test's X display, with GNOME Shell's settings (XDG_CURRENT_DESKTOP=GNOME) and XWayland beside it, and
Qt's Wayland plugin installed. The game starts through XWayland, where its window rules hold: the menu is
centred with its frame and active, and a click on the backdrop beside it, made on the compositor's window
as a person's would be, leaves it in front and active; Enter then plays.

    nested_wayland.py <pipwick> <screenshot folder>"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import PATIENCE, SHELL, SINGLE, SKIPPED, Failed, play_under  # noqa: E402

from Xlib import Xatom  # noqa: E402

OUTER_DISPLAY = os.environ.get("DISPLAY")


def start_compositor(socket):
    """Starts mutter nested on the test's display; gives its process and the X display of its XWayland."""
    log = tempfile.TemporaryFile()
    env = dict(os.environ, XDG_CURRENT_DESKTOP="GNOME")
    proc = subprocess.Popen(["dbus-run-session", "--", "mutter", "--nested", "--wayland", f"--wayland-display={socket}"],
                            stdout=log, stderr=subprocess.STDOUT, env=env, start_new_session=True)
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline and proc.poll() is None:
        log.seek(0)
        found = re.search(rb"Using public X11 display (:\d+)", log.read())
        if found:
            return proc, found.group(1).decode()
        time.sleep(0.05)
    log.seek(0)
    raise RuntimeError(f"mutter did not start XWayland: {log.read()[-2000:].decode(errors='replace')}")


class Outside:
    """The test's own X display, on which the compositor shows its window: a person's pointer and keys.
    Driven with xdotool: this process speaks X only to XWayland, as the X library cannot serve two
    servers whose extensions number their events differently."""

    def __init__(self, inner_size):
        self.env = dict(os.environ, DISPLAY=OUTER_DISPLAY)
        self.env.pop("XAUTHORITY", None)
        tree = subprocess.run(["xwininfo", "-root", "-children"], env=self.env, capture_output=True, text=True).stdout
        size = f"{inner_size[0]}x{inner_size[1]}+"
        found = re.search(r"^\s+(0x[0-9a-f]+) .*\s" + re.escape(size) + r"(-?\d+)\+(-?\d+)", tree, re.MULTILINE)
        if not found:
            raise Failed(f"no window of the compositor's size {inner_size} on the test's display:\n{tree}")
        self.window, self.x, self.y = found.group(1), int(found.group(2)), int(found.group(3))
        self.xdotool("windowfocus", "--sync", self.window)

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.env, check=True)

    def click(self, x, y):
        self.xdotool("mousemove", "--sync", str(self.x + x), str(self.y + y), "click", "1")

    def key(self, name):
        self.xdotool("key", name)


def scenario(game, shots):
    try:
        game.wait_for_menu(focus=False)
    except TimeoutError:
        raise Failed("no menu came on XWayland's display: the game did not start through it")
    menu = game.menu
    backdrop = next(w for w, t in game.windows() if t == SHELL and w.id != menu.id)
    screen = game.root.get_geometry()

    def frame(window):
        x, y, w, h = game.geometry(window)
        prop = window.get_full_property(game.d.intern_atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL)
        left, right, top, bottom = list(prop.value) if prop else (0, 0, 0, 0)
        return x - left, y - top, w + left + right, h + top + bottom

    def centred():
        x, y, w, h = frame(menu)
        return max(abs(2 * x + w - screen.width), abs(2 * y + h - screen.height)) <= 4
    try:
        game.wait(centred, PATIENCE, "the menu to be centred")
    except TimeoutError:
        raise Failed(f"the menu's frame {frame(menu)} is not centred on the {screen.width}x{screen.height} screen")

    def active_with_keys(after):
        try:
            game.wait(lambda: game.active() == menu.id and game.has_keys(menu), PATIENCE, "the menu to have the keys")
        except TimeoutError:
            raise Failed(f"after {after}, the menu is not active with the keys")
    active_with_keys("the introduction")

    outside = Outside((screen.width, screen.height))
    mx, my, mw, mh = frame(menu)
    outside.click(max(10, mx // 2), max(10, my // 2 + 30))
    # In step with the compositor, which manages the windows of XWayland, and the program.
    for _ in range(2):
        game.sync_window_manager()
        game.settle(menu)
    stacking = game.root.get_full_property(game.d.intern_atom("_NET_CLIENT_LIST_STACKING"), Xatom.WINDOW).value
    if list(stacking).index(backdrop.id) > list(stacking).index(menu.id):
        raise Failed("a click on the backdrop put it over the menu")
    active_with_keys("a click on the backdrop")
    subprocess.run(["import", "-window", "root", os.path.join(shots, "wm-mutter-wayland-menu.png")], check=False)
    outside.key("Return")
    try:
        game.wait_for_title(SINGLE)
    except TimeoutError:
        raise Failed("Enter on the menu after a click on the backdrop started no game")


def main():
    program = os.path.abspath(sys.argv[1])
    shots = sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    missing = [tool for tool in ("mutter", "Xwayland", "dbus-run-session", "xdotool", "xwininfo", "import")
               if not shutil.which(tool)]
    if missing or not OUTER_DISPLAY:
        print("not installed: " + ", ".join(missing) if missing else "no X display")
        return 1 if os.environ.get("PIPWICK_REQUIRE_REAL") else SKIPPED
    socket = f"pipwick-nested-{os.getpid()}"
    compositor, display = start_compositor(socket)
    # XWayland lets in the clients that show mutter's authorisation, which it leaves beside its socket.
    runtime = os.environ["XDG_RUNTIME_DIR"]
    cookies = [name for name in os.listdir(runtime) if name.startswith(".mutter-Xwaylandauth.")]
    if cookies:
        os.environ["XAUTHORITY"] = os.path.join(runtime, cookies[0])
    env = dict(os.environ, DISPLAY=display, WAYLAND_DISPLAY=socket, XDG_CURRENT_DESKTOP="GNOME")
    # The user's own choice of platform wins: the test leaves the choice to the game.
    env.pop("QT_QPA_PLATFORM", None)

    def play(game):
        scenario(game, shots)
        return [], "on GNOME on Wayland the game runs through XWayland: the menu is centred and keeps the keys"
    return play_under(compositor, program, play, env=env)


if __name__ == "__main__":
    sys.exit(main())
