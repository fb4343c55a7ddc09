#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the real program's accessibility tree as a screen reader would, over AT-SPI: on the one-player
screen every button and option has a name and a description, the letters are named by what they show
and described as the letter to match and answers 1 to 4, the scores are described, and a wrong
answer's box is an alert.

    accessibility_tree.py <pipwick>    (run inside dbus-launch, with the AT-SPI bus started)
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import INCORRECT, PATIENCE, SINGLE, Program, require_session  # noqa: E402

import pyatspi  # noqa: E402


def nodes(acc):
    yield acc
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from nodes(child)


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def child_named(app, name):
    return next((w for w in (app.getChildAtIndex(i) for i in range(app.childCount)) if w is not None and w.name == name),
                None)


def controls(screen):
    """The buttons, options and labels of a window, by role, as (name, description)."""
    seen = {}
    for acc in nodes(screen):
        role = acc.getRoleName()
        if role in ("push button", "radio button", "label"):
            seen.setdefault(role, []).append((acc.name, acc.description))
    return seen


def described(seen):
    return dict((d, n) for n, d in seen.get("label", []) if d)


def check_screen(seen):
    failures = []
    for role in ("push button", "radio button"):
        for name, description in seen.get(role, []):
            if not name or "&" in name or not description:
                failures.append(f"{role} {name!r} is not spoken well (description {description!r})")
    labels = described(seen)
    if "the letter to match" not in labels or len(labels["the letter to match"]) != 1:
        failures.append(f"the question letter is not named by its letter: {labels}")
    for k in range(1, 5):
        name = labels.get(f"answer {k}", "")
        if not name.startswith(f"{k})  ") or len(name) != 5:
            failures.append(f"answer {k} is named {name!r}")
    for description in ("right answers", "wrong answers", "share of right answers"):
        if description not in labels:
            failures.append(f"no score described as {description!r}")
    if len(seen.get("push button", [])) < 4 or len(seen.get("radio button", [])) < 4:
        failures.append(f"controls missing from the tree: {seen}")
    return failures


def wrong_answer(game, screen):
    """Answers until a wrong answer brings its box, which it returns."""
    ground = game.background(screen)
    for _ in range(12):
        outcome = game.answer_single(screen, "1", ground)
        if outcome != "right":
            return outcome
        game.next_question(screen, ground)
    raise AssertionError("twelve questions answered right at the first try")


def main():
    require_session()
    game = Program(sys.argv[1], env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
    failures = []
    try:
        game.wait_for_menu()
        screen = game.open_single()
        app = game.wait(lambda: application(game.app_pid()), PATIENCE, "the program on the accessibility bus")
        tree = game.wait(lambda: child_named(app, SINGLE), PATIENCE, "the one-player screen on the accessibility bus")
        # The bus may tell of the controls a moment after the window shows: read until the answers are
        # there, and judge what is there then.
        def answers_read():
            seen = controls(tree)
            return seen if all(f"answer {k}" in described(seen) for k in range(1, 5)) else None
        try:
            seen = game.wait(answers_read, PATIENCE, "the answers on the accessibility bus")
        except TimeoutError:
            seen = controls(tree)
        failures += check_screen(seen)

        # A wrong answer's box is announced as an alert.
        box = wrong_answer(game, screen)
        if box.get_wm_name() != INCORRECT:
            failures.append(f"a wrong answer brought {box.get_wm_name()!r}")
        else:
            try:
                game.wait(lambda: any(w is not None and w.getRoleName() == "alert" and w.name == INCORRECT
                                      for w in (app.getChildAtIndex(i) for i in range(app.childCount))),
                          10, "the alert on the accessibility bus")
            except TimeoutError:
                failures.append("the wrong answer's box is not an alert")
    finally:
        game.stop()
    if failures:
        print("FAIL:\n  " + "\n  ".join(failures))
        sys.exit(1)
    print("PASS: the one-player screen reads well to a screen reader")


if __name__ == "__main__":
    main()
