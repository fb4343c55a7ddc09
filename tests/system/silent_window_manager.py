#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program under a window manager that lists _NET_REQUEST_FRAME_EXTENTS as supported and never
answers it (tests/system/silent_wm.py, as fluxbox does for a window not yet mapped): no window of the
game waits for the answer, and each still ends up where it belongs once the window manager writes its
frame as it maps it. The introduction and the menu end up centred with their frames, the backdrop covers
the screen below its title bar, the menu has the keys, Enter plays, and the game ends from its menu.
How quick the game is under such a window manager is measured in bench/ (docs/benchmarks.md).

    silent_window_manager.py <pipwick> <screenshot folder>"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import (CONFIRM_EXIT, PATIENCE, QUIT_GAME, SHELL, SINGLE, Failed, XError, play_under,  # noqa: E402
                    require_session, window_manager)

from Xlib import Xatom, display as xdisplay  # noqa: E402

SPLASH = "Quillmoor"
HERE = os.path.dirname(os.path.abspath(__file__))


def start_silent_wm():
    proc = subprocess.Popen([sys.executable, os.path.join(HERE, "silent_wm.py")])
    d = xdisplay.Display()
    deadline = time.monotonic() + PATIENCE
    while window_manager(d) != "silent":
        if proc.poll() is not None or time.monotonic() > deadline:
            raise RuntimeError("the silent window manager did not start")
        time.sleep(0.02)
    d.close()
    return proc


def unanswered(game):
    """How many frame requests the window manager has left unanswered."""
    check = game.root.get_full_property(game.d.intern_atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW).value[0]
    window = game.d.create_resource_object("window", check)
    prop = window.get_full_property(game.d.intern_atom("_SILENT_WM_UNANSWERED"), Xatom.CARDINAL)
    return prop.value[0] if prop else 0


def frame(game, window):
    x, y, w, h = game.geometry(window)
    prop = window.get_full_property(game.d.intern_atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL)
    left, right, top, bottom = list(prop.value) if prop else (0, 0, 0, 0)
    return x - left, y - top, w + left + right, h + top + bottom


def ends_up_centred(game, window, kind):
    """Waits until the window's frame is centred on the screen: the program places it again once the
    window manager has written its frame."""
    screen = game.root.get_geometry()
    seen = []

    def centred():
        try:
            seen.append(frame(game, window))
        except XError:
            raise Failed(f"the {kind} went before it was centred on the {screen.width}x{screen.height} screen "
                         f"(its frame: {seen[-1] if seen else 'never seen'})")
        x, y, w, h = seen[-1]
        return max(abs(2 * x + w - screen.width), abs(2 * y + h - screen.height)) <= 4
    try:
        game.wait(centred, PATIENCE, f"the {kind} to be centred")
    except TimeoutError:
        raise Failed(f"the {kind}'s frame {seen[-1]} never came to be centred on the "
                     f"{screen.width}x{screen.height} screen")


def has_keys(game, window, kind, after):
    try:
        game.wait(lambda: game.active() == window.id and game.has_keys(window), PATIENCE, f"the {kind} to have the keys")
    except TimeoutError:
        raise Failed(f"after {after}, the {kind} does not have the keys")


def box(game, title, after):
    found = game.wait(lambda: next((w for w, t in game.windows() if t == title and game.is_box(w)), None),
                      PATIENCE, f"{title!r} after {after}")
    has_keys(game, found, f"{title!r} box", after)
    return found


def scenario(game, shots):
    splash = game.wait_for_title(SPLASH)
    ends_up_centred(game, splash, "introduction")
    game.wait_for_menu(focus=False)
    menu = game.menu
    backdrop = next(w for w, t in game.windows() if t == SHELL and w.id != menu.id)
    ends_up_centred(game, menu, "menu")
    has_keys(game, menu, "menu", "the introduction")
    screen = game.root.get_geometry()
    try:
        game.wait(lambda: frame(game, backdrop)[:2] == (0, 0) and frame(game, backdrop)[2:] >= (screen.width, screen.height),
                  PATIENCE, "the backdrop to cover the screen")
    except TimeoutError:
        raise Failed(f"the backdrop's frame {frame(game, backdrop)} does not cover the screen")
    asked = unanswered(game)
    if asked < 2:
        raise Failed(f"the window manager was asked for {asked} frames, not for the introduction's and the menu's")
    subprocess.run(["import", "-window", "root", os.path.join(shots, "wm-silent-menu.png")], check=False)

    game.key("Return")
    single = game.wait_for_title(SINGLE)
    has_keys(game, single, "one-player screen", "Enter on the menu")
    game.alt("x")
    box(game, QUIT_GAME, "Alt+X")
    game.key("Return")
    game.wait(lambda: not game.is_shown(single) and game.is_shown(menu), PATIENCE, "the menu to come back")
    has_keys(game, menu, "menu", "leaving the game")

    game.alt("q")
    box(game, CONFIRM_EXIT, "Quit")
    game.key("Return")
    try:
        code = game.proc.wait(PATIENCE)
    except subprocess.TimeoutExpired:
        raise Failed("the program did not end after Quit and Yes")
    if code != 0:
        raise Failed(f"the program ended with exit code {code}")


def main():
    program = os.path.abspath(sys.argv[1])
    shots = sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    require_session(tools=("import",))

    def play(game):
        scenario(game, shots)
        return [], ("under a window manager that never answers a frame request, every window ends up where it "
                    "belongs and the menu has the keys")
    return play_under(start_silent_wm(), program, play)


if __name__ == "__main__":
    sys.exit(main())
