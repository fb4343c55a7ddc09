#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program's windows name the menu entry they belong to, so that docks and task bars show the
game's own icon and name: on X, the window class carries the entry's StartupWMClass; on Wayland, the
application id is the entry's file name (a private headless Weston stands in for the desktop).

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
from driver import SKIPPED, Program, require_session, verdict  # noqa: E402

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
        window = game.wait_for_title(SPLASH, 10)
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


def wayland_app_id(program):
    """The application id that the program gives its first window on a Wayland display, as the
    protocol log shows it; None if it never gave one."""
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

            def read():
                # The log line: "[stamp]  -> xdg_toplevel@14.set_app_id("...")".
                for line in game.stderr:
                    if ".set_app_id(" in line:
                        found.put(line.split(".set_app_id(", 1)[1].rsplit(")", 1)[0].strip('"'))
                found.put(None)

            threading.Thread(target=read, daemon=True).start()
            try:
                return found.get(timeout=20)
            except queue.Empty:
                return None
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
    app_id = wayland_app_id(program)
    print(f"Wayland: application id {app_id!r}, menu entry {desktop_id!r}")
    if app_id != desktop_id:
        failures.append(f"the Wayland application id {app_id!r} is not the menu entry's {desktop_id!r}")

    return verdict(failures, "the windows name their menu entry on X and on Wayland")


if __name__ == "__main__":
    sys.exit(main())
