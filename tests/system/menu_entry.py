#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program's windows name the menu entry they belong to, so that docks and task bars show the
game's own icon and name: on X, the window class carries the entry's StartupWMClass; on Wayland, the
application id is the entry's file name (a private headless Weston stands in for the desktop). On
Wayland, where no program can keep a window below the others, the menu is also made a child of the
backdrop (xdg_toplevel.set_parent), which a compositor keeps above its parent.

    menu_entry.py <pipwick> <desktop entry>"""

import glob
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import PATIENCE, SKIPPED, Program, require_session, verdict  # noqa: E402

SPLASH = "Quillmoor"


def entry_field(path, key):
    with open(path) as f:
        for line in f:
            if line.startswith(key + "="):
                return line.rstrip("\n").split("=", 1)[1]
    return None


def window_class(program):
    game = Program(program)
    try:
        window = game.wait_for_title(SPLASH)
        return window.get_wm_class()
    finally:
        game.stop()


def end(proc):
    proc.terminate()
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def wayland_windows(program):
    """What the program tells a Wayland display of its windows until the menu is up, as the protocol log
    shows it: the application id of its first window (None if it never gave one), and whether the menu
    is a child of the backdrop."""
    with tempfile.TemporaryDirectory(prefix="pipwick-wayland.") as runtime:
        os.chmod(runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        socket = "pipwick-test"
        weston = subprocess.Popen(["weston", "--backend=headless-backend.so", "--no-config", f"--socket={socket}",
                                   "--idle-time=0"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 10
            while not os.path.exists(os.path.join(runtime, socket)) and time.monotonic() < deadline:
                time.sleep(0.05)
            env.update(WAYLAND_DISPLAY=socket, QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="client")
            env.pop("DISPLAY", None)
            game = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                    text=True, errors="replace")
            found = queue.Queue()

            def argument(line, request):
                return line.split(f".{request}(", 1)[1].rsplit(")", 1)[0].strip('"')

            def read():
                # Log lines such as "[stamp]  -> xdg_toplevel@14.set_app_id("...")": the splash, then the
                # backdrop and the menu, both titled "Pipwick".
                titles, parents, app_id = {}, {}, None
                for line in game.stderr:
                    toplevel = line.split("-> ", 1)[-1].split(".", 1)[0]
                    if ".set_app_id(" in line and app_id is None:
                        app_id = argument(line, "set_app_id")
                    elif ".set_title(" in line:
                        titles[toplevel] = argument(line, "set_title")
                    elif ".set_parent(" in line:
                        parents[toplevel] = argument(line, "set_parent")
                    shell = [t for t, title in titles.items() if title == "Pipwick"]
                    if len(shell) == 2:
                        found.put((app_id, parents.get(shell[1]) == shell[0]))
                        return
                found.put((app_id, False))

            threading.Thread(target=read, daemon=True).start()
            try:
                return found.get(timeout=PATIENCE)
            except queue.Empty:
                return None, False
            finally:
                end(game)
        finally:
            end(weston)


def main():
    program = os.path.abspath(sys.argv[1])
    entry = sys.argv[2]
    require_session()
    wayland_missing = [what for what, there in (
        ("weston", shutil.which("weston")),
        ("Qt's Wayland plugin", glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so")),
    ) if not there]
    if wayland_missing:
        print("missing:", ", ".join(wayland_missing))
        return 1 if os.environ.get("PIPWICK_REQUIRE_REAL") else SKIPPED

    failures = []
    wm_class = entry_field(entry, "StartupWMClass")
    seen = window_class(program)
    print(f"X: WM_CLASS {seen}, StartupWMClass {wm_class}")
    if not seen or wm_class not in seen:
        failures.append(f"the window class {seen} does not carry the entry's StartupWMClass {wm_class!r}")

    desktop_id = os.path.basename(entry).removesuffix(".desktop")
    app_id, menu_parented = wayland_windows(program)
    print(f"Wayland: application id {app_id!r}, menu entry {desktop_id!r}; menu a child of the backdrop: "
          f"{menu_parented}")
    if app_id != desktop_id:
        failures.append(f"the Wayland application id {app_id!r} is not the menu entry's {desktop_id!r}")
    if not menu_parented:
        failures.append("on Wayland the menu is not a child of the backdrop")

    return verdict(failures, "the windows name their menu entry on X and on Wayland, where the menu is a child "
                             "of the backdrop")


if __name__ == "__main__":
    sys.exit(main())
