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
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import Program  # noqa: E402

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


def main():
    program = Program(sys.argv[1], env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
    failures = []
    try:
        program.wait(lambda: program.titles().count("Pipwick") >= 2 and "Quillmoor" not in program.titles(), 20,
                     "the menu")
        time.sleep(0.5)
        program.focus(program.windows()[-1][0])
        time.sleep(0.3)
        program.key("Return")
        window = program.wait_for_title("Pipwick - Single Player")
        time.sleep(1.0)
        app = program.wait(lambda: application(program.proc.pid), 10, "the program on the accessibility bus")
        screen = next(w for w in (app.getChildAtIndex(i) for i in range(app.childCount))
                      if w is not None and w.name == "Pipwick - Single Player")
        seen = {}
        for acc in nodes(screen):
            role = acc.getRoleName()
            if role in ("push button", "radio button", "label"):
                seen.setdefault(role, []).append((acc.name, acc.description))
        for role in ("push button", "radio button"):
            for name, description in seen.get(role, []):
                if not name or "&" in name or not description:
                    failures.append(f"{role} {name!r} is not spoken well (description {description!r})")
        labels = dict((d, n) for n, d in seen.get("label", []) if d)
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

        # A wrong answer's box is announced as an alert.
        program.focus(window)
        time.sleep(0.3)
        for key in "1234":
            program.key(key)
            time.sleep(0.4)
            if "Incorrect Answer" in program.titles():
                break
        alerts = [w for w in (app.getChildAtIndex(i) for i in range(app.childCount))
                  if w is not None and w.getRoleName() == "alert"]
        if "Incorrect Answer" in program.titles() and not any(a.name == "Incorrect Answer" for a in alerts):
            failures.append("the wrong answer's box is not an alert")
    finally:
        program.stop()
    if failures:
        print("FAIL:\n  " + "\n  ".join(failures))
        sys.exit(1)
    print("PASS: the one-player screen reads well to a screen reader")


if __name__ == "__main__":
    main()
