#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program under a real window manager, as children meet it on a desktop (Debian's openbox,
which LXDE and LXQt use, and xfwm4, Xfce's):

- the keys stay with the game: the test types into whatever window has them, as a child does, and
  gives a window the keys only by a click. After Quit and No, the About box closed with OK, the System
  Information box, and the game's taskbar entry clicked with another program's window over the menu,
  Enter on the menu starts a game; every box and play screen that closes leaves the keys on the window
  under it;
- a click on the backdrop beside any window of the game (the menu, a restored play screen, the About
  box, a message box, the team screen's first box over the backdrop alone) leaves that window above
  the backdrop and active, and the keys still reach it;
- each window offers what the design gives it (its _NET_WM_ALLOWED_ACTIONS), and has a taskbar entry
  only where the design gives one; where a window manager offers an action whatever the hints say, the
  test says so and checks what the game does about it;
- no window stays minimised: a minimised About box, message box or play screen comes back at once, the
  About box comes back to the front when shown again, and quitting with a minimised About box never
  leaves the program running with nothing on screen;
- the About box does not cover a play screen opened after it;
- the menu, the splash and the restored play screens are centred with their frames.

    window_manager.py <pipwick> <openbox|xfwm4> <screenshot folder>"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import (ABOUT, BLUE_TURN, INCORRECT, PATIENCE, QUIT_GAME, SHELL, SINGLE, TEAMS, CONFIRM_EXIT,  # noqa: E402
                    Failed, Gone, play_under, require_session, window_manager)

from Xlib import X, Xatom  # noqa: E402
from Xlib.protocol import event as xevent  # noqa: E402

SPLASH = "Quillmoor"
FONT = "Select Font"

ACTIONS = ("MOVE", "RESIZE", "MINIMIZE", "MAXIMIZE", "CLOSE")
# What the design gives each window: the actions its frame offers, and whether it has a taskbar entry.
DESIGN = {
    "splash": ({"MOVE"}, False),
    "backdrop": (set(), True),
    "menu": ({"MOVE", "CLOSE"}, False),
    "About box": ({"MOVE", "CLOSE"}, False),
    "one-player screen": ({"MOVE", "RESIZE", "MAXIMIZE", "CLOSE"}, True),
    "team screen": ({"MOVE", "RESIZE", "MAXIMIZE", "CLOSE"}, True),
    "message box": ({"MOVE", "CLOSE"}, False),
    "font chooser": ({"MOVE", "RESIZE", "CLOSE"}, False),
}
# Actions a window manager offers whatever the hints ask: openbox reads no Motif hint for minimise,
# maximise or close (it offers maximise on any window that may be moved and resized), xfwm4 none for
# close. The game ignores a close request to a window without a close box, and brings back at once a
# window that was minimised.
IGNORED_HINTS = {
    "openbox": {"MINIMIZE", "MAXIMIZE", "CLOSE"},
    "xfwm4": {"CLOSE"},
}
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "xfwm4": ["xfwm4", "--compositor=off", "--sm-client-disable"],
}


class Desktop:
    """What the window manager says of the program's windows."""

    def __init__(self, game, wm):
        self.game = game
        self.wm = wm
        d = game.d
        self.d = d
        self.atom = d.intern_atom
        self.failures = []
        self.notes = []

    def prop(self, window, name, kind=Xatom.ATOM):
        try:
            p = window.get_full_property(self.atom(name), kind)
            return list(p.value) if p else []
        except Exception:
            return []

    def names(self, window, name):
        return {self.d.get_atom_name(a) for a in self.prop(window, name)}

    def actions(self, window):
        offered = {a.removeprefix("_NET_WM_ACTION_") for a in self.names(window, "_NET_WM_ALLOWED_ACTIONS")}
        if {"MAXIMIZE_HORZ", "MAXIMIZE_VERT"} <= offered:
            offered.add("MAXIMIZE")
        return offered & set(ACTIONS)

    def states(self, window):
        return {s.removeprefix("_NET_WM_STATE_") for s in self.names(window, "_NET_WM_STATE")}

    def stacking(self):
        return self.prop(self.game.root, "_NET_CLIENT_LIST_STACKING", Xatom.WINDOW)

    def above(self, upper, lower):
        order = self.stacking()
        return upper.id in order and lower.id in order and order.index(upper.id) > order.index(lower.id)

    def wm_state(self, window):
        """ICCCM's state: 1 normal, 3 iconic (minimised), None withdrawn."""
        value = self.prop(window, "WM_STATE", self.atom("WM_STATE"))
        return value[0] if value else None

    def frame(self, window):
        """The window's frame on the screen, title bar included, as (x, y, width, height)."""
        x, y, w, h = self.game.geometry(window)
        left, right, top, bottom = (self.prop(window, "_NET_FRAME_EXTENTS", Xatom.CARDINAL) or [0, 0, 0, 0])
        return x - left, y - top, w + left + right, h + top + bottom

    def sync(self, window):
        """Waits until the window manager has handled everything sent before (a click, say), and the
        program everything the window manager then asked of it, and the window manager again what the
        program answered (the focus it took)."""
        for _ in range(2):
            self.game.sync_window_manager()
            self.game.settle(window)

    def fail(self, what):
        print("FAIL:", what)
        self.failures.append(what)

    def has_keys(self, window, kind, after):
        """Waits until the window is active and has the keys, as a child expects it after what they did,
        without asking anybody for it: the test types into whatever window has the keys, as a child
        does. A window that never gets them ends the scenario: whatever it typed next would go astray."""
        self.sync(window)
        try:
            self.game.wait(lambda: self.game.active() == window.id and self.game.has_keys(window), PATIENCE,
                           f"the {kind} to have the keys")
        except TimeoutError:
            raise Failed(f"after {after}, the {kind} ({hex(window.id)}) does not have the keys")

    # -- what each window offers

    def check_design(self, window, kind):
        """The window's actions and taskbar entry against the design's table, once the window manager has
        set them: it may do so after it maps the window, and again as the program answers."""
        self.sync(window)
        given, in_taskbar = DESIGN[kind]
        if kind != "backdrop" and "MAXIMIZED_VERT" not in self.states(window):
            self.check_fits(window, kind)
        offered = self.actions(window)
        ignored = IGNORED_HINTS[self.wm]
        for action in ACTIONS:
            wanted = action in given
            if (action in offered) == wanted:
                continue
            if action in ignored and not wanted:
                self.notes.append(f"{self.wm} offers {action} on the {kind} whatever the hints say")
                continue
            self.fail(f"the {kind} {'does not offer' if wanted else 'offers'} {action} "
                      f"(offered: {sorted(offered)})")
        skips = "SKIP_TASKBAR" in self.states(window)
        if skips == in_taskbar:
            self.fail(f"the {kind} {'has no' if skips else 'has a'} taskbar entry")

    def check_fits(self, window, kind):
        x, y, w, h = self.frame(window)
        screen = self.game.root.get_geometry()
        if x < 0 or y < 0 or x + w > screen.width or y + h > screen.height:
            self.fail(f"the {kind}'s frame {(x, y, w, h)} does not fit on the {screen.width}x{screen.height} screen")

    def check_centred(self, window, kind):
        """Waits until the window's frame is centred: the program places a window again once the window
        manager has told its frame, which it may do only as it maps the window."""
        screen = self.game.root.get_geometry()

        def off():
            x, y, w, h = self.frame(window)
            return (2 * x + w - screen.width, 2 * y + h - screen.height)
        try:
            self.game.wait(lambda: max(map(abs, off())) <= 2, PATIENCE, f"the {kind} to be centred")
        except TimeoutError:
            self.fail(f"the {kind}'s frame {self.frame(window)} is not centred on the {screen.width}x{screen.height} "
                      f"screen (its centre is off by {off()[0] / 2:+}, {off()[1] / 2:+})")

    # -- clicks on the backdrop

    def click_backdrop_beside(self, window, kind, backdrop, shot=None):
        """Clicks the backdrop where no window of the game is, then checks that the window is still
        above it and active."""
        spot = self.bare_spot(backdrop)
        self.game.click(*spot)
        self.sync(window)
        if shot:
            subprocess.run(["import", "-window", "root", shot], check=False)
        if not self.above(window, backdrop):
            self.fail(f"a click on the backdrop beside the {kind} put the backdrop above it")
        self.has_keys(window, kind, f"a click on the backdrop beside the {kind}")

    def bare_spot(self, backdrop):
        """A point of the backdrop's client area that no other window of the program covers."""
        bx, by, bw, bh = self.game.geometry(backdrop)
        others = [self.frame(w) for w, _ in self.game.windows() if w.id != backdrop.id]
        for y in range(by + 10, by + bh - 10, 37):
            for x in range(bx + 10, bx + bw - 10, 41):
                if not any(ox <= x < ox + ow and oy <= y < oy + oh for ox, oy, ow, oh in others):
                    return x, y
        raise Failed("no bare spot of the backdrop to click")

    # -- minimising

    def minimise(self, window):
        """Asks the window manager to minimise the window, as a taskbar or a command does (ICCCM's
        WM_CHANGE_STATE, IconicState), and waits until it has done so and the program has answered: before
        that, the window is shown only because nothing has happened to it yet."""
        self.game.root.send_event(
            xevent.ClientMessage(window=window, client_type=self.atom("WM_CHANGE_STATE"), data=(32, [3, 0, 0, 0, 0])),
            event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.game.d.sync()
        self.sync(window)

    def comes_back(self, window, kind, timeout=PATIENCE):
        """Waits until the window is shown and not minimised (ICCCM's state normal, EWMH's not hidden), and
        is still so once the window manager and the program have handled all that came with it."""
        timeline = []

        def shown():
            now = (self.wm_state(window), self.game.is_shown(window), "HIDDEN" in self.states(window))
            if not timeline or timeline[-1][1] != now:
                timeline.append((round(time.monotonic() - begun, 3), now))
            return now == (1, True, False)
        begun = time.monotonic()
        try:
            self.game.wait(shown, timeout, f"the {kind} to come back")
        except TimeoutError:
            self.fail(f"the {kind} stayed minimised: (seconds, (WM_STATE, shown, hidden)) {timeline}")
            return False
        self.sync(window)
        if not shown():
            self.fail(f"the {kind} came back, then went again: (seconds, (WM_STATE, shown, hidden)) {timeline}")
            return False
        return True


def start_window_manager(name):
    """Starts the window manager and waits until it answers requests, as it does long before a user
    starts a program: it names itself before it has loaded its settings and theme."""
    proc = subprocess.Popen(WINDOW_MANAGERS[name], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    from Xlib import display as xdisplay
    d = xdisplay.Display()
    root = d.screen().root
    deadline = time.monotonic() + 30

    def waiting(what):
        if proc.poll() is not None or time.monotonic() > deadline:
            raise RuntimeError(f"{name} did not start: {what}")
        time.sleep(0.05)
    while not window_manager(d):
        waiting("it did not name itself")
    probe = root.create_window(0, 0, 10, 10, 0, X.CopyFromParent)
    extents = d.intern_atom("_NET_FRAME_EXTENTS")
    asked = 0.0
    while not probe.get_full_property(extents, Xatom.CARDINAL):
        # Asked again now and then: a request sent before it takes charge of the screen goes nowhere.
        if time.monotonic() - asked > 0.5:
            root.send_event(xevent.ClientMessage(window=probe,
                                                 client_type=d.intern_atom("_NET_REQUEST_FRAME_EXTENTS"),
                                                 data=(32, [0, 0, 0, 0, 0])),
                            event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
            d.sync()
            asked = time.monotonic()
        waiting("it did not answer a request")
    d.close()
    return proc


def restore(game, desk, screen):
    """Un-maximises a play screen as a taskbar's menu or a keyboard shortcut does: one request to the
    window manager to take both maximised states away (EWMH's _NET_WM_STATE), then waits until it has
    done so and the program has taken its new size. Not with a double click on the title bar: xfwm4
    counts the clicks for a quarter of a second by its own clock from the moment it reads the first, so
    on a busy machine it can miss a second click that reached it at once, and take the two for one."""
    maximised = {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"}
    if not maximised <= desk.states(screen):
        raise Failed(f"the play screen did not open maximised (its states: {sorted(desk.states(screen))})")
    remove, from_a_taskbar = 0, 2
    game.root.send_event(
        xevent.ClientMessage(window=screen, client_type=desk.atom("_NET_WM_STATE"),
                             data=(32, [remove, desk.atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                                        desk.atom("_NET_WM_STATE_MAXIMIZED_HORZ"), from_a_taskbar, 0])),
        event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    game.d.sync()
    game.wait(lambda: not maximised & desk.states(screen), PATIENCE, "the window manager to restore the play screen")
    # Its frame and allowed actions change with the state, and the program lays the window out anew.
    desk.sync(screen)


def wrong_answer(game, desk, screen):
    """Answers on the one-player screen until an answer is wrong; gives the "Incorrect Answer" box.
    After a right answer the keys are on Next Question, which Space clicks."""
    ground = game.background(screen)
    for _ in range(50):
        for digit in "1234":
            outcome = game.answer_single(screen, digit, ground)
            if outcome == "right":
                desk.has_keys(screen, "one-player screen", "a right answer")
                game.key("space")
                game.wait(lambda: not game.smiley_shown(screen, ground), PATIENCE, "the next question")
                break
            if outcome.get_wm_name() != INCORRECT:
                raise Failed(f"a wrong answer brought {outcome.get_wm_name()!r}")
            return outcome
    raise Failed("no wrong answer came")


def new_box(game, after):
    """Waits for the message box that comes after something the test did."""
    return game.wait(lambda: next((w for w, _ in game.windows() if w.id not in game.shell_windows
                                   and game.is_box(w)), None), PATIENCE, f"a box after {after}")


def close_box(game, desk, box, title, key, back_to, kind, after):
    """Answers a box with a key, typed where the keys are, and sees them back on the window under it."""
    shown = box.get_wm_name()
    if shown != title:
        raise Failed(f"{after} brought {shown!r}, not {title!r}")
    desk.has_keys(box, f"{title!r} box", after)
    game.key(key)
    game.wait(lambda: not game.is_shown(box), PATIENCE, f"the {title!r} box to close")
    desk.has_keys(back_to, kind, f"{key} on the {title!r} box")


def play_from_menu(game, desk, after):
    """Enter on the menu, with the keys where they are: a one-player game starts. Then back to the menu
    with Alt+X and Yes."""
    game.key("Return")
    try:
        single = game.wait_for_title(SINGLE)
    except TimeoutError:
        raise Failed(f"Enter on the menu after {after} started no game")
    desk.has_keys(single, "one-player screen", f"Enter on the menu after {after}")
    leave(game, desk, single, "x")


def leave(game, desk, screen, access_key):
    """Closes a play screen with its access key and Yes; the menu comes back with the keys."""
    game.alt(access_key)
    after = f"Alt+{access_key.upper()} on the play screen"
    box = new_box(game, after)
    if box.get_wm_name() != QUIT_GAME:
        raise Failed(f"{after} brought {box.get_wm_name()!r}, not {QUIT_GAME!r}")
    desk.has_keys(box, f"{QUIT_GAME!r} box", after)
    game.key("Return")
    game.wait(lambda: not game.is_shown(screen) and game.is_shown(game.menu), PATIENCE, "the menu to come back")
    desk.has_keys(game.menu, "menu", "leaving a game")


def restored_backdrop(game, desk, backdrop):
    """The backdrop taken out of its maximised state, as a taskbar's Restore does, where the window manager
    keeps it maximised (xfwm4; openbox keeps it at its size): it still covers the screen, and the game
    asks the window manager once to maximise it again, not over and over. A window
    manager that will not (the design gives the backdrop no maximise) writes its states again in answer
    to each request: asked again each time, it would be kept busy for ever, and windows put in front
    meanwhile could wait on it. Once the program and the window manager have each handled all that came
    before, a loop still has a request or a change of states under way; they are then handled once more,
    and the backdrop's states must not have been written again."""
    maximised = [desk.atom("_NET_WM_STATE_MAXIMIZED_VERT"), desk.atom("_NET_WM_STATE_MAXIMIZED_HORZ")]
    if not {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"} <= desk.states(backdrop):
        return
    game.root.send_event(
        xevent.ClientMessage(window=backdrop, client_type=desk.atom("_NET_WM_STATE"), data=(32, [0, *maximised, 2, 0])),
        event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    game.d.sync()
    # On a connection of its own: the driver's reads its events as it waits.
    from Xlib import display as xdisplay
    watcher = xdisplay.Display(game.display_name)
    try:
        watcher.create_resource_object("window", backdrop.id).change_attributes(event_mask=X.PropertyChangeMask)
        watcher.sync()
        desk.sync(backdrop)
        desk.sync(backdrop)
        watcher.sync()
        while watcher.pending_events():
            watcher.next_event()
        desk.sync(backdrop)
        watcher.sync()
        states, written = watcher.intern_atom("_NET_WM_STATE"), 0
        while watcher.pending_events():
            e = watcher.next_event()
            written += e.type == X.PropertyNotify and e.atom == states
    finally:
        watcher.close()
    if written:
        desk.fail(f"the backdrop, taken out of its maximised state, has its states written {written} times more "
                  f"while nothing happens: the game and {desk.wm} ask each other without end")
    bx, by, bw, bh = desk.frame(backdrop)
    screen = game.root.get_geometry()
    if (bx, by) != (0, 0) or bw < screen.width or bh < screen.height:
        desk.fail(f"the backdrop, taken out of its maximised state, no longer covers the screen: its frame is "
                  f"{(bx, by, bw, bh)}")


class OtherProgram:
    """A window of another program, as a browser the child opened over the game."""

    def __init__(self, game, over):
        from Xlib import display as xdisplay
        self.d = xdisplay.Display(game.display_name)
        x, y, w, h = game.geometry(over)
        root = self.d.screen().root
        self.window = root.create_window(x - 40, y - 40, w + 80, h + 80, 0, X.CopyFromParent,
                                         background_pixel=self.d.screen().white_pixel)
        self.window.set_wm_name("Other program")
        self.window.set_wm_hints(flags=1, input=1)
        self.window.map()
        self.d.sync()

    def close(self):
        self.d.close()


def taskbar_entry(game, desk, backdrop):
    """Another program's window over the menu, then the game's taskbar entry (the backdrop's, while the
    menu is up), as a taskbar asks for it: the menu comes to the front with the keys."""
    menu = game.menu
    other = OtherProgram(game, menu)
    try:
        window = game.d.create_resource_object("window", other.window.id)
        game.wait(lambda: window.id in desk.stacking(), PATIENCE, "the other program's window to be managed")
        game.focus(window)
        if not desk.above(window, menu):
            raise Failed("the other program's window, active, is not over the menu")
        game.root.send_event(xevent.ClientMessage(window=backdrop, client_type=desk.atom("_NET_ACTIVE_WINDOW"),
                                                  data=(32, [2, X.CurrentTime, 0, 0, 0])),
                             event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        game.d.sync()
        desk.has_keys(menu, "menu", "a click on the game's taskbar entry")
        if not desk.above(menu, window):
            desk.fail("the game's taskbar entry left the other program's window over the menu")
        play_from_menu(game, desk, "a click on the game's taskbar entry")
    finally:
        other.close()


def scenario(desk, program, shots):
    game = desk.game
    # The introduction's window.
    splash = game.wait_for_title(SPLASH)
    desk.check_design(splash, "splash")
    desk.check_centred(splash, "splash")

    game.wait_for_menu(focus=False)
    menu = game.menu
    backdrop = next(w for w, t in game.windows() if t == SHELL and w.id != menu.id)
    desk.has_keys(menu, "menu", "the introduction")
    desk.check_design(backdrop, "backdrop")
    desk.check_design(menu, "menu")
    desk.check_centred(menu, "menu")
    bx, by, bw, bh = desk.frame(backdrop)
    screen_size = game.root.get_geometry()
    if (bx, by) != (0, 0) or bw < screen_size.width or bh < screen_size.height:
        desk.fail(f"the backdrop's frame {(bx, by, bw, bh)} does not cover the screen")

    # The backdrop rolled up into its title bar (xfwm4's shade button) is rolled down at once.
    game.root.send_event(
        xevent.ClientMessage(window=backdrop, client_type=desk.atom("_NET_WM_STATE"),
                             data=(32, [1, desk.atom("_NET_WM_STATE_SHADED"), 0, 2, 0])),
        event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    game.d.sync()
    desk.sync(backdrop)
    try:
        game.wait(lambda: "SHADED" not in desk.states(backdrop), PATIENCE, "the backdrop to be rolled down")
    except TimeoutError:
        desk.fail("the backdrop, rolled up into its title bar, stayed so")
    restored_backdrop(game, desk, backdrop)

    # The menu: a click beside it, then Enter plays.
    desk.click_backdrop_beside(menu, "menu", backdrop, os.path.join(shots, f"wm-{desk.wm}-menu.png"))
    game.key("Return")
    single = game.wait_for_title(SINGLE)
    desk.has_keys(single, "one-player screen", "Enter on the menu after a click on the backdrop")

    # A play screen restored by accident: centred, offering what the design gives, and a click beside
    # it leaves it in front with its keys: Alt+X asks its question.
    restore(game, desk, single)
    desk.check_design(single, "one-player screen")
    desk.check_centred(single, "restored one-player screen")
    desk.click_backdrop_beside(single, "restored one-player screen", backdrop,
                               os.path.join(shots, f"wm-{desk.wm}-play-screen.png"))
    game.alt("x")
    box = game.expect_box(QUIT_GAME, "Alt+X after a click on the backdrop")
    desk.check_design(box, "message box")
    # A message box: a click beside it, and it still answers (Escape is No: the game goes on).
    desk.click_backdrop_beside(box, "message box", backdrop)
    close_box(game, desk, box, QUIT_GAME, "Escape", single, "one-player screen", "Alt+X")

    # The font chooser offers no minimise either.
    game.alt("q")
    chooser = game.wait_for_title(FONT)
    desk.check_design(chooser, "font chooser")
    desk.has_keys(chooser, "font chooser", "Alt+Q")
    game.key("Escape")
    game.wait(lambda: not game.is_shown(chooser), PATIENCE, "the font chooser to close")
    desk.has_keys(single, "one-player screen", "Escape on the font chooser")

    # A wrong answer's box, minimised: the box and its screen come back, and the box still answers.
    incorrect = wrong_answer(game, desk, single)
    game.settle(incorrect)
    desk.minimise(incorrect)
    if desk.comes_back(incorrect, "\"Incorrect Answer\" box") and desk.comes_back(single, "screen behind the box"):
        desk.sync(incorrect)
        if not desk.above(incorrect, single):
            desk.fail("the \"Incorrect Answer\" box came back behind its screen")
    close_box(game, desk, incorrect, INCORRECT, "Return", single, "one-player screen", "a wrong answer")

    # A minimise request to a play screen, which has no minimise button.
    desk.minimise(single)
    desk.comes_back(single, "one-player screen")
    desk.has_keys(single, "one-player screen", "coming back from a minimise")
    leave(game, desk, single, "x")

    # Quit, then No: the menu keeps the keys, and Enter plays.
    game.alt("q")
    close_box(game, desk, new_box(game, "Quit"), CONFIRM_EXIT, "n", menu, "menu", "Quit")
    play_from_menu(game, desk, "Quit and No")

    # The About box closed with OK: the menu has the keys again.
    about = open_about(game, desk, menu)
    desk.has_keys(about, "About box", "About...")
    game.key("Return")
    game.wait(lambda: not game.is_shown(about), PATIENCE, "the About box to close")
    desk.has_keys(menu, "menu", "OK on the About box")
    play_from_menu(game, desk, "OK on the About box")

    # The System Information box over the About box (no information tool is installed): the About box
    # has the keys again, and after it the menu.
    about = open_about(game, desk, menu)
    desk.has_keys(about, "About box", "About...")
    game.alt("s")
    close_box(game, desk, new_box(game, "System Info..."), SHELL, "Return", about, "About box", "System Info...")
    game.key("Return")
    game.wait(lambda: not game.is_shown(about), PATIENCE, "the About box to close")
    desk.has_keys(menu, "menu", "the System Information box and OK on the About box")
    play_from_menu(game, desk, "the System Information box")

    # Another program over the menu, and the game's taskbar entry.
    taskbar_entry(game, desk, backdrop)

    # The About box: a click beside it; minimised, it comes back; shown again from behind the menu,
    # it comes to the front.
    about = open_about(game, desk, menu)
    desk.check_design(about, "About box")
    # At its stored place, its client area's corner 2340, 1935 twips from the screen's, 5730 twips square.
    if game.geometry(about) != (156, 129, 382, 382):
        desk.fail(f"the About box's client area {game.geometry(about)} is not at (156, 129) and 382 x 382")
    desk.click_backdrop_beside(about, "About box", backdrop, os.path.join(shots, f"wm-{desk.wm}-about.png"))
    desk.minimise(about)
    desk.comes_back(about, "About box")
    game.click(*inside(game, menu, 0.8, 0.9))
    game.wait(lambda: desk.above(menu, about), PATIENCE, "a click on the menu to raise it over the About box")
    open_about(game, desk, menu, again=about)
    try:
        game.wait(lambda: desk.above(about, menu) and game.active() == about.id, PATIENCE, "the About box in front")
    except TimeoutError:
        desk.fail("the About box, shown again from the menu, did not come to the front")

    # Play with the About box open: the play screen opens in front of it, and the About box stays.
    game.click(*inside(game, menu, 0.8, 0.9))
    desk.has_keys(menu, "menu", "a click on it")
    game.alt("2")
    game.alt("p")
    blue = game.wait_for_title(BLUE_TURN)
    desk.check_design(blue, "message box")
    # The team screen's first box stands over the backdrop alone.
    desk.click_backdrop_beside(blue, "\"BLUE TEAM'S TURN\" box", backdrop)
    game.key("Return")
    teams = game.wait_for_title(TEAMS)
    desk.has_keys(teams, "team screen", "its first box")
    if not desk.above(teams, about):
        desk.fail("the About box covers the team screen that opened after it")
    if not game.is_shown(about):
        desk.fail("the About box went when the team screen opened")
    restore(game, desk, teams)
    desk.check_design(teams, "team screen")
    desk.check_centred(teams, "restored team screen")
    leave(game, desk, teams, "m")

    # Quit with the About box minimised: the program must not be left running with nothing to see.
    desk.minimise(about)
    desk.comes_back(about, "About box")
    game.click(*inside(game, menu, 0.8, 0.9))
    desk.has_keys(menu, "menu", "a click on it")
    game.alt("q")
    confirm = game.expect_box(CONFIRM_EXIT, "Quit")
    desk.has_keys(confirm, "\"Confirm Exit\" box", "Quit")
    game.key("Return")
    game.wait(lambda: not game.is_shown(menu), PATIENCE, "the menu to close")
    # Whether the program runs on or ends shows once it has handled the answer, and the window manager
    # what the program then asked of it.
    try:
        desk.sync(about)
        running = True
    except Gone:
        running = False
    if running:
        if not game.is_shown(about) or desk.wm_state(about) != 1:
            desk.fail("after quitting, the program runs on with its About box out of sight")
        desk.has_keys(about, "About box", "quitting with the About box open")
        game.key("Return")
    try:
        game.proc.wait(PATIENCE)
    except subprocess.TimeoutExpired:
        desk.fail("the program did not end once its last window was closed")


def inside(game, window, fx, fy):
    x, y, w, h = game.geometry(window)
    return x + int(w * fx), y + int(h * fy)


def open_about(game, desk, menu, again=None):
    """Clicks the menu's "About..." entry, at the left of its menu bar."""
    x, y, _, _ = game.geometry(menu)
    game.click(x + 25, y + 10)
    if again is not None:
        game.settle(again)
        return again
    about = game.wait_for_title(ABOUT)
    game.settle(about)
    return about


def main():
    program = os.path.abspath(sys.argv[1])
    wm = sys.argv[2]
    shots = sys.argv[3]
    os.makedirs(shots, exist_ok=True)
    require_session(tools=(WINDOW_MANAGERS[wm][0], "import"))

    def play(game):
        desk = Desktop(game, wm)
        scenario(desk, program, shots)
        for note in sorted(set(desk.notes)):
            print("NOTE:", note)
        return desk.failures, (f"under {wm}, the game stays in front of its backdrop and offers what the design "
                               f"gives; screenshots in {shots}")
    return play_under(start_window_manager(wm), program, play)


if __name__ == "__main__":
    sys.exit(main())
