# SPDX-License-Identifier: GPL-3.0-or-later
"""Logging out while the game runs, under a real X session manager (xsm) on an X server of the test's
own: the session's end asks the same questions as the close boxes, a No stops the logout, two Yeses
end the program, and a logout that allows no questions ends it without any.

Usage: session_end.py <pipwick>"""

import os
import subprocess
import sys
import tempfile
import time

from driver import CONFIRM_EXIT, PATIENCE, QUIT_GAME, Program, private_display, require_session
from Xlib import X
from Xlib.ext import xtest



class SessionManager:
    """xsm, running a session whose only client is the game, and driven as its user would."""

    def __init__(self, home, env):
        # The session's start-up list tells where the manager listens.
        address_file = os.path.join(home, "manager")
        with open(os.path.join(home, ".xsmstartup"), "w") as startup:
            startup.write(f"sh -c 'echo \"$SESSION_MANAGER\" > {address_file}'\n")
        self.proc = subprocess.Popen(["xsm"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 15
        while not os.path.exists(address_file) or not open(address_file).read().strip():
            if time.monotonic() > deadline or self.proc.poll() is not None:
                raise AssertionError("xsm did not start its session")
            time.sleep(0.05)
        # Its local socket alone: the game reaches it without the network.
        addresses = open(address_file).read().strip().split(",")
        self.address = next(a for a in addresses if a.startswith("local/"))

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(5)


def window_titled(game, prefix):
    for w in game.root.query_tree().children:
        try:
            if w.get_attributes().map_state == X.IsViewable and (w.get_wm_name() or "").startswith(prefix):
                return w
        except Exception:
            continue
    return None


def popup_below(game, x, y):
    """A pop-up menu shown with its corner near (x, y)."""
    for w in game.root.query_tree().children:
        try:
            attrs = w.get_attributes()
            if attrs.override_redirect and attrs.map_state == X.IsViewable:
                mx, my, _, _ = game.geometry(w)
                if abs(mx - x) < 40 and abs(my - y) < 40:
                    return w
        except Exception:
            continue
    return None


def drawn(game, window):
    """What a window shows, as raw pixels; None while it cannot be read."""
    try:
        g = window.get_geometry()
        return window.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF).data
    except Exception:
        return None


def settled(game, window):
    """True once a window shows more than its ground and two looks in a row see the same."""
    first = drawn(game, window)
    if first is None or len(set(first[i:i + 4] for i in range(0, len(first), 4))) < 2:
        return False
    return drawn(game, window) == first


def widget_rows(game, window):
    """The widgets of an Athena dialog (each a window of its own without children), row by row from the
    top, each row from the left; None until there are four rows."""
    found = []

    def walk(parent):
        for child in parent.query_tree().children:
            if child.get_attributes().map_state != X.IsViewable:
                continue
            if child.query_tree().children:
                walk(child)
            else:
                found.append((game.geometry(child), child))
    try:
        walk(window)
    except Exception:
        return None
    rows = []
    for (x, y, w, h), child in sorted(found, key=lambda item: (item[0][1], item[0][0])):
        if rows and abs(rows[-1][0] - y) <= 5:
            rows[-1][1].append((x, child))
        else:
            rows.append((y, [(x, child)]))
    rows = [[child for _, child in sorted(row, key=lambda item: item[0])] for _, row in rows]
    return rows if len(rows) >= 4 else None


def middle(game, window):
    x, y, w, h = game.geometry(window)
    return x + w // 2, y + h // 2


def log_out(game, ask=True):
    """Shutdown, With Checkpoint, in xsm's window; the session name typed, and the interaction style
    left at Any or set to None."""
    main = game.wait(lambda: window_titled(game, "xsm:"), PATIENCE, "xsm's window")
    main.configure(stack_mode=X.Above)
    # Its four buttons; Shutdown is the one at the bottom right.
    buttons = main.query_tree().children[0].query_tree().children
    shutdown = max(buttons, key=lambda b: (b.get_geometry().y, b.get_geometry().x))
    x, y, w, h = game.geometry(shutdown)
    game.move(x + w // 2, y + h // 2)
    xtest.fake_input(game.d, X.ButtonPress, 1)
    game.d.sync()
    menu = game.wait(lambda: popup_below(game, x, y + h), PATIENCE, "xsm's shutdown menu")
    mx, my, mw, mh = game.geometry(menu)
    unmarked = drawn(game, menu)
    game.move(mx + mw // 2, my + mh // 4)
    # The menu marks the entry under the pointer once it has seen the move; a release before that
    # chooses nothing.
    game.wait(lambda: drawn(game, menu) not in (None, unmarked), PATIENCE, "xsm's menu to mark its entry")
    xtest.fake_input(game.d, X.ButtonRelease, 1)
    game.d.sync()

    dialog = game.wait(lambda: window_titled(game, "Shutdown"), PATIENCE, "xsm's shutdown dialog")
    dialog.configure(stack_mode=X.Above)
    game.d.sync()
    # Its fields take clicks and keys once they are drawn.
    game.wait(lambda: settled(game, dialog), PATIENCE, "xsm's shutdown dialog to be drawn")
    # Its rows: the session name, the save type, the interaction style, and its buttons; each begins
    # with its label.
    rows = game.wait(lambda: widget_rows(game, dialog), PATIENCE, "the rows of xsm's shutdown dialog")
    if not ask:
        none = rows[2][1]
        before = drawn(game, none)
        game.click(*middle(game, none))
        game.wait(lambda: drawn(game, none) not in (None, before), PATIENCE, "xsm to mark the interaction style None")
    game.move(*middle(game, rows[0][-1]))
    dialog.set_input_focus(X.RevertToParent, X.CurrentTime)
    game.d.sync()
    game.wait(lambda: game.has_keys(dialog), PATIENCE, "the focus on xsm's shutdown dialog")
    for letter in "Default":
        game.key(letter, ("Shift_L",) if letter.isupper() else ())
    game.key("Return")


def answer(game, title, key, last=False):
    box = game.expect_box(title, "the logout")
    game.focus(box)
    game.alt(key)
    # After the last answer the program ends, its box with it.
    if not last:
        game.wait(lambda: not game.is_shown(box), 10, f"{title!r} to close")


def play_and_log_out(pipwick, env):
    """In a game: a No to the game's question stops the logout; Yes to both questions ends the game."""
    game = Program(pipwick, env=env)
    try:
        game.wait_for_menu()
        screen = game.open_single()
        log_out(game)
        answer(game, QUIT_GAME, "n")
        # The manager tells that the game did not agree; the game goes on.
        refusal = game.wait(lambda: window_titled(game, "Save Failure"), PATIENCE, "xsm to hear of the refusal")
        if not game.is_shown(screen) or not game.alive():
            raise AssertionError("after No the game did not go on")
        refusal.set_input_focus(X.RevertToParent, X.CurrentTime)
        game.key("Return")
        game.wait(lambda: not window_titled(game, "Save Failure"), PATIENCE, "xsm's report to close")

        log_out(game)
        answer(game, QUIT_GAME, "y")
        answer(game, CONFIRM_EXIT, "y", last=True)
        code = game.proc.wait(15)
        if code != 0:
            raise AssertionError(f"the program ended with {code}")
    finally:
        game.stop()


def mapped_since_drained(game):
    """The program's windows, other than the backdrop and the menu, that the X server told the driver it
    mapped since the driver's events were last read. For a program that has ended: the notices stay when
    the windows have gone, and all have come once the server has freed the program's windows, after the
    last of its requests. Its windows are those made on its connection, whose number their ids carry."""
    mask = game.d.display.info.resource_id_mask
    owner = game.menu.id & ~mask
    deadline = time.monotonic() + 10
    while any(w.id & ~mask == owner for w in game.root.query_tree().children):
        if time.monotonic() > deadline:
            raise AssertionError("the program's windows outlived it by 10 s")
        time.sleep(0.02)
    mapped = []
    while game.d.pending_events():
        e = game.d.next_event()
        if e.type == X.MapNotify and e.window.id & ~mask == owner and e.window.id not in game.shell_windows:
            mapped.append(e.window.id)
    return mapped


def log_out_without_questions(pipwick, env):
    game = Program(pipwick, env=env)
    try:
        game.wait_for_menu()
        game.drain()
        log_out(game, ask=False)
        code = game.proc.wait(15)
        if code != 0:
            raise AssertionError(f"the program ended with {code}")
        boxes = mapped_since_drained(game)
        if boxes:
            raise AssertionError(f"{len(boxes)} window(s) came up: {[hex(w) for w in boxes]}")
    finally:
        game.stop()


CASES = [
    ("in a game: No, then Yes and Yes", play_and_log_out),
    ("at the menu, no questions allowed", log_out_without_questions),
]


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    require_session(tools=("Xvfb", "xsm", "iceauth"))
    failures = []
    for name, case in CASES:
        manager = None
        # A display of the case's own: xsm's session and windows start afresh.
        with private_display() as display_name, tempfile.TemporaryDirectory(prefix="pipwick-session-") as home:
            env = dict(os.environ, DISPLAY=display_name, HOME=home,
                       ICEAUTHORITY=os.path.join(home, ".ICEauthority"))
            env.pop("SESSION_MANAGER", None)
            try:
                manager = SessionManager(home, env)
                case(sys.argv[1], dict(env, SESSION_MANAGER=manager.address))
                print(f"{name}: ok")
            except Exception as error:
                failures.append(f"{name}: {error}")
            finally:
                if manager:
                    manager.stop()
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
