#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays a whole visit of the real program under strace and checks that it writes nothing and talks to
nothing but its display, its sound server and the desktop's message buses.

The visit: the introduction, the About box, a one-player question with a letter spoken under the
pointer and the font chooser opened and cancelled, a team question, and Quit. It runs with a home
folder of its own, which must be unchanged afterwards, and without a D-Bus session bus, as in the
test session; a second, shorter visit with a private session bus shows that the program still joins
one where the desktop has it.

    no_writes.py <pipwick>

Fails on any open for writing, creating or truncating (except the devices listed below), any file made,
renamed, linked or removed, any program started, any Internet socket, and any connection other than to
the X display, the PulseAudio server, and the session and accessibility buses of D-Bus."""

import glob
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import ABOUT, FIRST_ANSWER, INCORRECT, SCORES, Program, require_session  # noqa: E402

TRACED = ("open,openat,openat2,creat,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat,rmdir,link,linkat,"
          "symlink,symlinkat,truncate,mknod,mknodat,execve,execveat,socket,connect,bind,sendto,sendmsg")

# Opened for writing without writing anything a person would call a file:
WRITABLE_DEVICES = (
    # the bit bucket, which the C library and the toolkit open to stand in for missing standard streams
    "/dev/null",
)

CALL = re.compile(r"^(?P<call>\w+)\((?P<args>.*)\)\s+=\s+(?P<result>-?\d+|\?)(?P<error>.*)$")
WRITE_FLAGS = ("O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_TMPFILE")


def unix_path(address):
    """The socket path in a D-Bus address such as unix:path=/run/user/1000/bus."""
    for part in address.split(";"):
        if part.startswith("unix:"):
            for key_value in part[5:].split(","):
                key, _, value = key_value.partition("=")
                if key == "path":
                    return value
                if key == "abstract":
                    return "@" + value
    return None


def allowed_sockets(env):
    display = env["DISPLAY"].split(":")[-1].split(".")[0]
    allowed = {f"/tmp/.X11-unix/X{display}": "the X display", f"@/tmp/.X11-unix/X{display}": "the X display"}
    pulse = env.get("PULSE_SERVER", "")
    if pulse.startswith("unix:"):
        allowed[pulse[5:]] = "the sound server"
    elif env.get("XDG_RUNTIME_DIR"):
        allowed[os.path.join(env["XDG_RUNTIME_DIR"], "pulse", "native")] = "the sound server"
    bus = unix_path(env.get("DBUS_SESSION_BUS_ADDRESS", ""))
    if not bus and env.get("XDG_RUNTIME_DIR") and os.path.exists(os.path.join(env["XDG_RUNTIME_DIR"], "bus")):
        bus = os.path.join(env["XDG_RUNTIME_DIR"], "bus")
    if bus:
        allowed[bus] = "the session bus"
    return allowed, bool(bus)


def accessibility_bus(path, session_bus):
    # The accessibility bus has an address of its own, given out on the session bus: only with one.
    return session_bus and ("at-spi" in path or path.startswith("@/tmp/dbus-"))


def first_string(args):
    match = re.search(r'"((?:[^"\\]|\\.)*)"', args)
    return match.group(1) if match else ""


def problems(trace_files, env, program):
    allowed, session_bus = allowed_sockets(env)
    found = []
    for path in trace_files:
        with open(path, errors="replace") as f:
            for line in f:
                line = line.strip()
                m = CALL.match(line)
                if not m:
                    continue
                call, args, result = m.group("call"), m.group("args"), m.group("result")
                failed = result.startswith("-")
                name = first_string(args)
                if call in ("open", "openat", "openat2", "creat"):
                    writing = call == "creat" or any(flag in args for flag in WRITE_FLAGS)
                    if writing and name not in WRITABLE_DEVICES:
                        found.append(f"opened for writing: {line}")
                elif call in ("execve", "execveat"):
                    if name != program:
                        found.append(f"started a program: {line}")
                elif call == "socket":
                    if "AF_INET" in args or "AF_PACKET" in args:
                        found.append(f"made a network socket: {line}")
                elif call == "connect":
                    if "AF_INET" in args:
                        found.append(f"connected to the network: {line}")
                    elif "sun_path=" in args and not failed:
                        target = re.search(r'sun_path=(@?)"((?:[^"\\]|\\.)*)"', args)
                        where = target.group(1) + target.group(2)
                        if where not in allowed and not accessibility_bus(where, session_bus):
                            found.append(f"connected to {where}: {line}")
                    elif not failed and "AF_UNIX" not in args:
                        found.append(f"connected: {line}")
                elif call == "bind":
                    if "AF_INET" in args:
                        found.append(f"bound a network socket: {line}")
                elif call in ("sendto", "sendmsg"):
                    # A message with an address of its own goes somewhere other than the connected peer.
                    if "AF_INET" in args:
                        found.append(f"sent to the network: {line}")
                elif not failed:
                    # mkdir, rename, unlink, link, symlink, truncate, mknod: the file system changed.
                    found.append(f"changed the file system: {line}")
    return found


def visit(game):
    game.wait_for_menu()

    # The About box, from the menu bar's only entry.
    game.click(*point(game, game.menu, 30, 8))
    about = game.wait_for_title(ABOUT)
    game.settle(about)
    game.close_box(about)

    screen = game.open_single()
    ground = game.background(screen)
    game.move_to(screen, 301, 20)
    game.settle(screen)
    game.move_to(screen, *FIRST_ANSWER)
    game.settle(screen)
    game.move_to(screen, 300, 20)
    game.focus(screen)
    game.alt("q")
    chooser = game.expect_box("Select Font", "Alt+Q")
    game.settle(chooser)
    game.close_box(chooser, "Escape")
    game.focus(screen)
    game.settle(screen)
    for digit in "1234":
        outcome = game.answer_single(screen, digit, ground)
        if outcome == "right":
            break
        if outcome.get_wm_name() != INCORRECT:
            raise AssertionError(f"a wrong answer brought {outcome.get_wm_name()!r}")
        game.close_box(outcome)
        game.focus(screen)
    game.next_question(screen, ground)
    game.leave(screen, "x")

    screen = game.open_teams()
    for digit in "1234":
        game.focus(screen)
        game.key(digit)
        box = game.wait_for_box()
        title = box.get_wm_name()
        game.close_box(box)
        if title in SCORES:
            break
        if title != INCORRECT:
            raise AssertionError(f"an answer on the team screen brought {title!r}")
    game.leave(screen, "m")
    return game.quit()


def point(game, window, x, y):
    wx, wy, _, _ = game.geometry(window)
    return wx + x, wy + y


def home_folder(root):
    """A home folder like that of a machine whose sound server has run before: its client cookie is
    there to be read. (Where it is missing, libpulse makes one, as it does for every PulseAudio client.)"""
    home = os.path.join(root, "home")
    os.makedirs(os.path.join(home, ".config", "pulse"), 0o700)
    cookie = os.path.join(home, ".config", "pulse", "cookie")
    with open(cookie, "wb") as f:
        f.write(os.urandom(256))
    os.chmod(cookie, 0o600)
    return home


def snapshot(folder):
    found = {}
    for directory, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(directory, name)
            info = os.lstat(path)
            found[os.path.relpath(path, folder)] = (info.st_mode, info.st_size, info.st_mtime_ns)
    return found


def traced_run(program, root, name, play, bus=None):
    """Runs the program under strace, with a home folder of its own; returns what went wrong."""
    home = home_folder(os.path.join(root, name))
    before = snapshot(home)
    env = dict(os.environ, HOME=home)
    for variable in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                     "DBUS_SESSION_BUS_ADDRESS"):
        env.pop(variable, None)
    if bus:
        env["DBUS_SESSION_BUS_ADDRESS"] = bus
    prefix = os.path.join(root, name, "trace")
    # One file a thread (-ff), so no call is split between two lines.
    tracer = ["strace", "-ff", "-qq", "-s", "4096", "-e", f"trace={TRACED}", "-o", prefix]
    game = Program(program, env=env, cwd=home, tracer=tracer)
    try:
        code = play(game)
    except Exception as failure:
        output = game.report()
        game.stop()
        return [f"{failure}" + (f"\nprogram output:\n{output[-3000:]}" if output.strip() else "")], []
    game.d.close()
    traces = glob.glob(prefix + ".*")
    found = problems(traces, env, program)
    after = snapshot(home)
    if after != before:
        changed = sorted(set(after.items()) ^ set(before.items()))
        found.append(f"the home folder changed: {[path for path, _ in changed]}")
    if code != 0:
        found.append(f"the program ended with {code}")
    return found, traces


def start_and_quit(game):
    game.wait_for_menu()
    screen = game.open_single()
    game.settle(screen)
    game.leave(screen, "x")
    return game.quit()


def connected_to(traces, path):
    for trace in traces:
        with open(trace, errors="replace") as f:
            if any(f'sun_path="{path}"' in line and line.rstrip().endswith("= 0") for line in f):
                return True
    return False


def main():
    require_session(sound=True, tools=("strace", "dbus-daemon"))
    program = os.path.abspath(sys.argv[1])
    started = time.monotonic()
    failed = False
    with tempfile.TemporaryDirectory(prefix="pipwick-no-writes-") as root:
        # As in the test session: no session bus. The libraries must not start one.
        found, traces = traced_run(program, root, "without-bus", visit)
        if found:
            failed = True
            print("FAIL without a session bus:\n  " + "\n  ".join(found[:40]))
        calls = sum(1 for path in traces for _ in open(path, errors="replace"))

        # On a desktop with a session bus the program joins it, for the screen readers' sake.
        socket = os.path.join(root, "bus")
        daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
                                   f"--address=unix:path={socket}"], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True)
        try:
            address = daemon.stdout.readline().strip()
            found, traces = traced_run(program, root, "with-bus", start_and_quit, bus=address)
            if not found and not connected_to(traces, socket):
                found.append("the program did not join the session bus")
        finally:
            daemon.terminate()
            daemon.wait(10)
        if found:
            failed = True
            print("FAIL with a session bus:\n  " + "\n  ".join(found[:40]))
    if failed:
        sys.exit(1)
    print(f"PASS in {time.monotonic() - started:.0f} s: a whole visit under strace ({calls} calls looked at) "
          "wrote nothing, started nothing and connected only to the display and the sound server; with a "
          "session bus the program joined it and did nothing more")


if __name__ == "__main__":
    main()
