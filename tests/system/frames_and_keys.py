#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program under window managers that never answer a request for a window's frame
(_NET_REQUEST_FRAME_EXTENTS), and write the frame only as they frame the window: one of the test's own
that lists the request as supported all the same (tests/system/silent_wm.py, as fluxbox does for a window
not yet mapped), and KDE Plasma's kwin_x11 with its Breeze frames, which does not list it; and under
GNOME's mutter with GNOME Shell's settings, which answers. No window of the game waits for an answer,
and each still ends up where it belongs: the introduction and the menu
centred with their frames, the backdrop over the screen below its title bar, and still there after a drag
on its title bar (kwin_x11 lets it be dragged, and takes it out of its maximised state as it moves it; the
game puts it back). The keys stay with the
game, typed where they are as a child types: after the introduction, after Quit and No, and after the
About box, Enter on the menu plays; the game ends from its menu. How quick the game is under such a
window manager is measured in bench/ (docs/benchmarks.md).

    frames_and_keys.py <pipwick> <silent|kwin_x11|mutter> <screenshot folder>"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import (ABOUT, CONFIRM_EXIT, PATIENCE, QUIT_GAME, SHELL, SINGLE, Failed, XError, play_under,  # noqa: E402
                    require_session, window_manager)

from Xlib import X, Xatom, display as xdisplay  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

SPLASH = "Quillmoor"
HERE = os.path.dirname(os.path.abspath(__file__))


# Each window manager's command, the tool it needs, and the name it gives itself.
WINDOW_MANAGERS = {
    "silent": ([sys.executable, os.path.join(HERE, "silent_wm.py")], "python3", "silent"),
    # Without compositing, on a session bus of its own, which it needs to start.
    "kwin_x11": (["dbus-run-session", "--", "env", "KWIN_COMPOSE=N", "kwin_x11"], "kwin_x11", "KWin"),
    # GNOME's, with GNOME Shell's settings, which apply where the desktop is named GNOME.
    "mutter": (["dbus-run-session", "--", "env", "XDG_CURRENT_DESKTOP=GNOME", "mutter", "--x11"], "mutter", "Mutter"),
}


# Whether the window manager moves the backdrop when its title bar is dragged, against the hints: kwin_x11
# reads no Motif hint of a window that has EWMH's. The test's own window manager moves no window.
DRAGS_BACKDROP = {"kwin_x11": True, "mutter": False}


def start_window_manager(wm):
    """Starts the window manager and waits until it has named itself and lists the windows it manages
    (none yet), as it does long before a user starts a program."""
    command, _, name = WINDOW_MANAGERS[wm]
    proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    d = xdisplay.Display()
    deadline = time.monotonic() + PATIENCE
    stacking = d.intern_atom("_NET_CLIENT_LIST_STACKING")
    while window_manager(d) != name or d.screen().root.get_full_property(stacking, Xatom.WINDOW) is None:
        if proc.poll() is not None or time.monotonic() > deadline:
            raise RuntimeError(f"{wm} did not start")
        time.sleep(0.02)
    d.close()
    return proc


def unanswered(game):
    """How many frame requests the test's own window manager has left unanswered."""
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


def is_maximised(game, window):
    prop = window.get_full_property(game.d.intern_atom("_NET_WM_STATE"), Xatom.ATOM)
    states = set(prop.value) if prop else set()
    return {game.d.intern_atom(f"_NET_WM_STATE_MAXIMIZED_{way}") for way in ("VERT", "HORZ")} <= states


def covers_screen(game, backdrop):
    screen = game.root.get_geometry()
    x, y, w, h = frame(game, backdrop)
    return (x, y) == (0, 0) and (w, h) >= (screen.width, screen.height)


def drag_backdrop(game, backdrop, wm):
    """Drags the backdrop's title bar, as a user would, from beside the menu down and to the right; the
    backdrop ends up maximised over the screen again."""
    screen = game.root.get_geometry()
    top = frame(game, backdrop)[3] - game.geometry(backdrop)[3]
    x, y = screen.width // 5, max(1, top // 2)
    # Where the window manager moves it, the X server tells of it: the notice that the window manager
    # took the drag, which no request can wait for (kwin_x11 answers none that would tell).
    backdrop.change_attributes(event_mask=X.StructureNotifyMask)
    game.drain()
    game.move(x, y)
    xtest.fake_input(game.d, X.ButtonPress, 1)
    for step in range(1, 11):
        time.sleep(0.02)
        game.move(x + 20 * step, y + 15 * step)
    xtest.fake_input(game.d, X.ButtonRelease, 1)
    game.d.sync()
    if DRAGS_BACKDROP[wm]:
        def moved():
            while (e := game.next_event(0.05)) is not None:
                if (e.type == X.ConfigureNotify and e.window.id == backdrop.id
                        and (e.width < screen.width or e.height < screen.height - top)):
                    return True
            return False
        try:
            game.wait(moved, PATIENCE, "the window manager to move the backdrop")
        except TimeoutError:
            raise Failed(f"{wm} no longer moves the backdrop when its title bar is dragged: the test knows it "
                         f"as a window manager that does")
    else:
        game.sync_window_manager()
    try:
        game.wait(lambda: covers_screen(game, backdrop) and is_maximised(game, backdrop), PATIENCE,
                  "the backdrop to cover the screen after a drag")
    except TimeoutError:
        raise Failed(f"after a drag on its title bar, the backdrop's frame is {frame(game, backdrop)}"
                     f"{'' if is_maximised(game, backdrop) else ', not maximised'}: it no longer covers the screen")


def box(game, title, after):
    found = game.wait(lambda: next((w for w, t in game.windows() if t == title and game.is_box(w)), None),
                      PATIENCE, f"{title!r} after {after}")
    has_keys(game, found, f"{title!r} box", after)
    return found


def play_from_menu(game, menu, after):
    """Enter on the menu, typed where the keys are, starts a game; Alt+X and Yes lead back to the menu."""
    game.key("Return")
    try:
        single = game.wait_for_title(SINGLE)
    except TimeoutError:
        raise Failed(f"Enter on the menu after {after} started no game")
    has_keys(game, single, "one-player screen", f"Enter on the menu after {after}")
    game.alt("x")
    box(game, QUIT_GAME, "Alt+X")
    game.key("Return")
    game.wait(lambda: not game.is_shown(single) and game.is_shown(menu), PATIENCE, "the menu to come back")
    has_keys(game, menu, "menu", "leaving the game")


def scenario(game, wm, shots):
    splash = game.wait_for_title(SPLASH)
    ends_up_centred(game, splash, "introduction")
    game.wait_for_menu(focus=False)
    menu = game.menu
    backdrop = next(w for w, t in game.windows() if t == SHELL and w.id != menu.id)
    ends_up_centred(game, menu, "menu")
    has_keys(game, menu, "menu", "the introduction")
    try:
        game.wait(lambda: covers_screen(game, backdrop), PATIENCE, "the backdrop to cover the screen")
    except TimeoutError:
        raise Failed(f"the backdrop's frame {frame(game, backdrop)} does not cover the screen")
    if wm == "silent" and unanswered(game) < 2:
        raise Failed(f"the window manager was asked for {unanswered(game)} frames, not for the introduction's "
                     f"and the menu's")
    subprocess.run(["import", "-window", "root", os.path.join(shots, f"wm-{wm}-menu.png")], check=False)
    if wm in DRAGS_BACKDROP:
        drag_backdrop(game, backdrop, wm)
        has_keys(game, menu, "menu", "a drag on the backdrop's title bar")
    play_from_menu(game, menu, "the introduction")

    game.alt("q")
    confirm = box(game, CONFIRM_EXIT, "Quit")
    game.key("n")
    game.wait(lambda: not game.is_shown(confirm), PATIENCE, "the box to close")
    has_keys(game, menu, "menu", "Quit and No")
    play_from_menu(game, menu, "Quit and No")

    x, y, _, _ = game.geometry(menu)
    game.click(x + 25, y + 10)
    about = game.wait_for_title(ABOUT)
    has_keys(game, about, "About box", "About...")
    subprocess.run(["import", "-window", "root", os.path.join(shots, f"wm-{wm}-about.png")], check=False)
    game.key("Return")
    game.wait(lambda: not game.is_shown(about), PATIENCE, "the About box to close")
    has_keys(game, menu, "menu", "OK on the About box")
    play_from_menu(game, menu, "OK on the About box")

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
    wm = sys.argv[2]
    shots = sys.argv[3]
    os.makedirs(shots, exist_ok=True)
    require_session(tools=("import", WINDOW_MANAGERS[wm][1]))

    def play(game):
        scenario(game, wm, shots)
        return [], f"under {wm}, every window ends up where it belongs and the keys stay with the game"
    return play_under(start_window_manager(wm), program, play)


if __name__ == "__main__":
    sys.exit(main())
