#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program's command line. --help and --version print on standard output and exit 0 without a
display and without a window; any other argument is named on one line of standard error, and the game
starts as it always does. Started where no graphical desktop can be reached, the game says so in one
line of standard error and exits 1.

    command_line.py <pipwick>"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import PATIENCE, Program, require_session, verdict  # noqa: E402
from Xlib import X, display as xdisplay  # noqa: E402

VERSION = r"Pipwick \d+\.\d+\.\d+\n"
HELP = r"Usage: \S*pipwick \[options\]\n(.*\n)*.*-v, --version.*\n"

# Arguments, expected exit code (None: any failure), and what standard output must match.
ANSWERS = [
    (["--version"], 0, VERSION),
    (["-v"], 0, VERSION),
    (["--help"], 0, HELP),
    (["-h"], 0, HELP),
    (["--help-all"], 0, HELP),
    # The toolkit's own options may stand before ours.
    (["-platform", "xcb", "--version"], 0, VERSION),
]

# Where no desktop can be reached, the game names what is missing in one line and exits 1, rather than
# let the toolkit abort it with its advice to reinstall. (Name, environment to add, the line's end.)
NO_DESKTOP_LINE = "pipwick: needs a graphical desktop to show its windows, and found none "
NO_DESKTOP = [
    ("nothing set", {}, "(no X11 or Wayland display is set)"),
    ("an X display that is not there", {"DISPLAY": ":4093"}, "(the display :4093 does not answer)"),
    ("a Wayland display that is not there", {"WAYLAND_DISPLAY": "pipwick-no-such-display"},
     "(the Wayland display pipwick-no-such-display does not answer)"),
    ("Wayland asked for by name", {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "pipwick-no-such-display"},
     "(the Wayland display pipwick-no-such-display does not answer)"),
    # On a Wayland desktop with an X server beside it the game tries the X server first, then Wayland.
    ("an X and a Wayland display, neither there", {"DISPLAY": ":4093", "WAYLAND_DISPLAY": "pipwick-no-such-display"},
     "(the display :4093 does not answer)"),
]

# Arguments of a game that starts, and the line expected first on standard error (None: no line).
STARTS = [
    (["--fullscreen", "letters.txt"],
     "pipwick: the game takes no command line (see --help); ignored: --fullscreen letters.txt"),
    # The toolkit takes its own options; they are no argument of the game.
    (["-reverse"], None),
]


def run(program, arguments, env):
    return subprocess.run([program] + arguments, env=env, capture_output=True, text=True, timeout=PATIENCE)


def without_display():
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    return env


def windows_created_during(action):
    """Runs action and returns the ids of the windows created on the display meanwhile."""
    d = xdisplay.Display()
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.sync()
    result = action()
    d.sync()
    created = []
    while d.pending_events():
        e = d.next_event()
        if e.type == X.CreateNotify:
            created.append(e.window.id)
    d.close()
    return result, created


def check_answers(program):
    failures = []
    for arguments, code, output in ANSWERS:
        name = " ".join(arguments)
        blind = run(program, arguments, without_display())
        seen, created = windows_created_during(lambda: run(program, arguments, dict(os.environ)))
        for where, result in (("without a display", blind), ("on the display", seen)):
            if result.returncode != code:
                failures.append(f"{name} {where}: exit {result.returncode}, not {code}; {result.stderr.strip()}")
            elif not re.fullmatch(output, result.stdout):
                failures.append(f"{name} {where}: unexpected output {result.stdout!r}")
            elif result.stderr:
                failures.append(f"{name} {where}: wrote to standard error {result.stderr!r}")
        if created:
            failures.append(f"{name}: created {len(created)} window(s)")
        print(f"{name}: exit {blind.returncode}")
    return failures


def check_no_desktop(program):
    failures = []
    for name, added, end in NO_DESKTOP:
        result = run(program, [], {**without_display(), **added})
        if result.returncode != 1:
            failures.append(f"{name}: exit {result.returncode}, not 1; {result.stderr.strip()!r}")
        elif result.stderr != NO_DESKTOP_LINE + end + "\n" or result.stdout:
            failures.append(f"{name}: not the one line on standard error: {result.stderr!r}, {result.stdout!r}")
        print(f"without a desktop, {name}: exit {result.returncode}")
    return failures


def check_starts(program):
    failures = []
    for arguments, note in STARTS:
        name = " ".join(arguments)
        # Standard error alone: its first line is looked at.
        game = Program(program, arguments, stdout=False)
        try:
            game.wait_for_title("Quillmoor")
        except Exception as error:
            failures.append(f"{name}: the game did not start: {error}")
        game.stop()
        lines = game.report().splitlines()
        if note is None:
            if any("ignored" in line for line in lines):
                failures.append(f"{name}: named as ignored: {lines}")
        elif not lines or lines[0] != note or lines.count(note) != 1:
            failures.append(f"{name}: standard error does not begin with the one note: {lines}")
        print(f"{name}: started; standard error {lines[:1]}")
    return failures


def main():
    program = os.path.abspath(sys.argv[1])
    require_session()
    failures = check_answers(program) + check_no_desktop(program) + check_starts(program)
    return verdict(failures, "--help and --version answer without a window; other arguments are named and "
                             "ignored; without a desktop the game says so and exits 1")


if __name__ == "__main__":
    sys.exit(main())
