#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program when its sound goes wrong while it runs, heard through the test sink's monitor.

1. A sound server that hangs: a few seconds into a silence on the team screen the test's PulseAudio
   server is stopped (SIGSTOP, as a hung sound daemon stands still); the pointer goes to a letter and
   the answer is clicked. Its box must come while the server still stands still: a program that waited
   for the server would show nothing until it went on. (How long the calls into the player take with
   the server stopped is measured by the benchmark, not here.) Once the server goes on again, pointing at a
   letter is heard. Stopped again, the server must not keep the program from ending on Quit.
2. Sound files that change: the letters are missing when the program starts, and silent; put back,
   they are heard; replaced by a tone, the tone is heard.
3. A sound server that is restarted while the program runs (ended, and a new one started in its
   place, as a desktop does after a crash or an update): letters are heard again from the new server
   without restarting the program, which then ends cleanly.

    sound_troubles.py <pipwick> [case name ...]"""

import math
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import game_file_names  # noqa: E402
from driver import (BARE_BACKGROUND, FIRST_ANSWER, INCORRECT, SCORES, Failed, Program, Monitor,  # noqa: E402
                  failed, require_session)

LETTERS = game_file_names("letter")
# As in damaged.py: heard past HEARD, silent under SILENT.
HEARD = 2000
SILENT = 100
# Long enough for a letter to be heard, were one to come.
LISTEN = 0.6
# The device closes three seconds into a silence: after this pause the next letter opens it again.
PAUSE = 5.0
TONE_HZ = 1000


def server_pid():
    with open(os.path.join(os.environ["PULSE_RUNTIME_PATH"], "pid")) as f:
        return int(f.read().strip())


class StoppedServer:
    """The test's sound server stopped for the length of a with block, and always let go on again."""

    def __init__(self):
        self.pid = server_pid()

    def __enter__(self):
        os.kill(self.pid, signal.SIGSTOP)
        return self

    def __exit__(self, *exc):
        os.kill(self.pid, signal.SIGCONT)


def install(program, root):
    """A copy of the program beside a copy of its Sounds folder, which the test may change."""
    copy = os.path.join(root, "pipwick")
    shutil.copy2(program, copy)
    sounds = os.path.join(root, "Sounds")
    shutil.copytree(os.path.join(os.path.dirname(os.path.abspath(program)), "Sounds"), sounds)
    return copy, sounds


def point_at_letter(game, screen):
    """Crosses the bare background onto the first answer, as a hand would, which speaks its letter."""
    x, y = BARE_BACKGROUND
    for step in range(8):
        game.move_to(screen, x + step, y + 4 * step)
        time.sleep(0.015)
    game.move_to(screen, *FIRST_ANSWER)
    return time.monotonic()


def heard_letter(game, screen, monitor, silence=False):
    """How loud the letter spoken under the pointer was: waited for until it is heard, or, where
    silence is expected, listened for LISTEN once the program has taken the pointer's move."""
    game.move_to(screen, *BARE_BACKGROUND)
    game.settle(screen)
    monitor.wait_for_quiet(SILENT)
    start = point_at_letter(game, screen)
    if not silence:
        return monitor.wait_until_heard(start, HEARD)
    game.settle(screen)
    return monitor.listen(start, time.monotonic() + LISTEN - start)


def hung_server(game, monitor, sounds):
    game.wait_for_menu()
    screen = game.open_teams()
    time.sleep(PAUSE)
    with StoppedServer():
        point_at_letter(game, screen)
        game.click(*(a + b for a, b in zip(game.geometry(screen)[:2], FIRST_ANSWER)))
        try:
            box = game.wait_for_box()
        except TimeoutError:
            raise Failed("no box came for the answer while the server was stopped") from None
        if box.get_wm_name() not in (INCORRECT, *SCORES):
            raise Failed(f"the answer brought {box.get_wm_name()!r}")
        game.close_box(box)
        game.settle(screen)
    # Going on again, the server plays the next letter pointed at.
    peak = heard_letter(game, screen, monitor)
    if peak < HEARD:
        raise Failed(f"no letter was heard after the server went on again (peak {peak})")

    # Stopped while the device is open, it must not keep the program from ending.
    with StoppedServer():
        game.leave(screen, "m")
        code = game.quit()
    if code != 0:
        raise Failed(f"the program ended with {code}")


def tone(path, seconds=0.5):
    rate = 22050
    frames = b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * TONE_HZ * i / rate)))
                      for i in range(int(seconds * rate)))
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(rate)
        f.writeframes(frames)


# A run of this many exact zeros inside a sound is a dropout: the player fell behind, as it may on a busy
# machine (a tone crosses zero in single samples).
DROPOUT = 16


def pitch(samples):
    """The frequency of a steady tone, from how often it crosses zero while it sounds: dropouts count
    neither as crossings nor as time."""
    crossings = sounding = 0
    run = 0
    for a, b in zip(samples, samples[1:]):
        run = run + 1 if b == 0 else 0
        if run >= DROPOUT:
            continue
        sounding += 1
        if (a < 0) != (b < 0):
            crossings += 1
    return crossings / 2 / (sounding / Monitor.RATE) if sounding else 0.0


def changing_files(game, monitor, sounds):
    kept = tempfile.mkdtemp(prefix="pipwick-letters-")
    try:
        for name in LETTERS:
            shutil.move(os.path.join(sounds, name), os.path.join(kept, name))
        game.wait_for_menu()
        screen = game.open_single()

        peak = heard_letter(game, screen, monitor, silence=True)
        if peak > SILENT:
            raise Failed(f"a letter was heard with every letter's file missing (peak {peak})")

        for name in LETTERS:
            shutil.copy2(os.path.join(kept, name), os.path.join(sounds, name))
        peak = heard_letter(game, screen, monitor)
        if peak < HEARD:
            raise Failed(f"the letters put back were not heard (peak {peak})")

        for name in LETTERS:
            tone(os.path.join(sounds, name))
        game.move_to(screen, *BARE_BACKGROUND)
        game.settle(screen)
        # The letter heard last may still be sounding, later on a busy machine: its tail must not be
        # taken for the start of the tone.
        monitor.wait_for_quiet(SILENT)
        # Half a second of tone, whenever it comes.
        loud = monitor.sound_from(point_at_letter(game, screen), HEARD, 0.5)
        if loud is None:
            raise Failed("the letters replaced by a tone were not heard")
        # The middle of the tone, away from its ends.
        heard = pitch(loud[2205:2205 + 4410])
        if abs(heard - TONE_HZ) > TONE_HZ * 0.05:
            steps = [round(pitch(loud[at:at + 2205])) for at in range(0, min(len(loud), 22050), 2205)]
            raise Failed(f"the letters replaced by a {TONE_HZ} Hz tone sounded at {heard:.0f} Hz: the old sound? "
                         f"(Hz in steps of 50 ms from the first sound heard: {steps})")
        game.leave(screen, "x")
        code = game.quit()
        if code != 0:
            raise Failed(f"the program ended with {code}")
    finally:
        shutil.rmtree(kept, ignore_errors=True)


class ReplacedServer:
    """Ends the test's sound server and starts a new one in its place, with the same command line and
    the same socket, for the length of a with block; the new one ends with the block."""

    def __init__(self):
        pid = server_pid()
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            self.command = [arg.decode() for arg in f.read().split(b"\0") if arg]
        os.kill(pid, signal.SIGTERM)
        deadline = time.monotonic() + 10
        while os.path.exists(f"/proc/{pid}") and time.monotonic() < deadline:
            time.sleep(0.05)
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        self.proc = subprocess.Popen(self.command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while subprocess.run(["pactl", "info"], capture_output=True).returncode != 0:
            if self.proc.poll() is not None or time.monotonic() > deadline:
                raise Failed("a new sound server did not start in place of the old one")
            time.sleep(0.05)
        subprocess.run(["pactl", "set-default-sink", os.environ["PIPWICK_TEST_SINK"]], check=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def restarted_server(game, monitor, sounds):
    game.wait_for_menu()
    screen = game.open_single()
    peak = heard_letter(game, screen, monitor)
    if peak < HEARD:
        raise Failed(f"no letter was heard before the server was restarted (peak {peak})")
    with ReplacedServer():
        again = Monitor()
        try:
            # The program finds the server gone at once, and opens the device on the new one when it is
            # next wanted: the pointer crossing the background on its way to the letter.
            peak = heard_letter(game, screen, again)
            if peak < HEARD:
                raise Failed(f"no letter was heard from the restarted server (peak {peak})")
        finally:
            again.close()
        game.leave(screen, "x")
        code = game.quit()
    if code != 0:
        raise Failed(f"the program ended with {code}")


# The restart last: the server that the session started is gone after it.
CASES = {"hung server": hung_server, "changing files": changing_files, "restarted server": restarted_server}


def run(name, program, monitor):
    with tempfile.TemporaryDirectory(prefix="pipwick-sound-") as root:
        copy, sounds = install(program, root)
        game = Program(copy)
        try:
            CASES[name](game, monitor, sounds)
        except Exception as failure:
            raise failed(game, failure) from failure
        game.d.close()


def main():
    require_session(sound=True)
    program = sys.argv[1]
    chosen = sys.argv[2:]
    try:
        server_pid()
    except (KeyError, OSError, ValueError) as error:
        print(f"the test's sound server left no pid file: {error}")
        sys.exit(1 if os.environ.get("PIPWICK_REQUIRE_REAL") else 77)
    monitor = Monitor()
    failures = []
    try:
        for name in CASES:
            if chosen and name not in chosen:
                continue
            begun = time.monotonic()
            try:
                run(name, program, monitor)
                print(f"PASS: {name} ({time.monotonic() - begun:.1f} s)", flush=True)
            except Exception as failure:
                print(f"FAIL: {name}: {failure}", flush=True)
                failures.append(name)
    finally:
        monitor.close()
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
