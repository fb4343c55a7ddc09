# SPDX-License-Identifier: GPL-3.0-or-later
"""Long tones played by the real program, or by pacat as a control, on a quiet or a busy machine, and
the gaps heard in them at the test sink. Shared by the system test that fails on any gap and by the
benchmark that counts them.

Every letter of a copy of the program's Sounds folder becomes the same tone (in the letters' own
format), so pointing at any letter plays it; the sink's monitor is recorded, and in each play the
stretches in which the tone is missing are measured."""

import contextlib
import math
import os
import shutil
import struct
import subprocess
import tempfile
import time
import wave

from driver import BARE_BACKGROUND, FIRST_ANSWER, Monitor, Program, game_file_names

TONE_HZ = 1000
TONE_SECONDS = 1.5
# The letters' own format.
TONE_RATE = 22050
AMPLITUDE = 12000
# Fades in and out over 5 ms, so that neither end is a gap or a click.
FADE_SECONDS = 0.005
# Where the tone sounds, and where it is missing: a sine of this amplitude stays below QUIET for well
# under a sample around each zero crossing, so a run of GAP_SAMPLES quiet samples (0.36 ms) inside a
# tone is sound that did not come.
LOUD = AMPLITUDE // 4
QUIET = AMPLITUDE // 60
GAP_SAMPLES = 16
# A tone that starts later than this after the pointer reached its letter was not played at all.
START_WITHIN = 2.0


def write_tone(path, seconds=TONE_SECONDS, rate=TONE_RATE):
    frames = int(seconds * rate)
    fade = int(FADE_SECONDS * rate)
    samples = []
    for i in range(frames):
        level = min(1.0, i / fade, (frames - 1 - i) / fade)
        samples.append(int(AMPLITUDE * level * math.sin(2 * math.pi * TONE_HZ * i / rate)))
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(rate)
        f.writeframes(struct.pack(f"<{len(samples)}h", *samples))


def tone_samples(path):
    with wave.open(path, "rb") as f:
        return f.readframes(f.getnframes())


class Play:
    """One play as heard: how long the tone lasted from its first loud sample to its last, and each
    stretch within it that was missing, in milliseconds."""

    def __init__(self, samples, rate=Monitor.RATE):
        loud = [i for i, s in enumerate(samples) if abs(s) >= LOUD]
        self.heard = bool(loud)
        self.gaps_ms = []
        self.lasted_ms = 0.0
        if not loud:
            return
        first, last = loud[0], loud[-1]
        self.lasted_ms = (last - first) * 1000 / rate
        run = 0
        for s in samples[first:last + 1]:
            if abs(s) < QUIET:
                run += 1
                continue
            if run >= GAP_SAMPLES:
                self.gaps_ms.append(run * 1000 / rate)
            run = 0

    @property
    def worst_gap_ms(self):
        return max(self.gaps_ms, default=0.0)

    def describe(self):
        if not self.heard:
            return "not heard"
        gaps = ", ".join(f"{g:.1f}" for g in self.gaps_ms) or "none"
        return f"lasted {self.lasted_ms:.0f} ms, gaps (ms): {gaps}"


class Summary:
    def __init__(self, plays):
        self.plays = plays

    @property
    def with_gap(self):
        return sum(1 for p in self.plays if p.gaps_ms)

    @property
    def unheard(self):
        return sum(1 for p in self.plays if not p.heard)

    @property
    def worst_gap_ms(self):
        return max((p.worst_gap_ms for p in self.plays), default=0.0)

    @property
    def longest_ms(self):
        return max((p.lasted_ms for p in self.plays), default=0.0)

    def describe(self):
        return (f"{self.with_gap} of {len(self.plays)} plays with a gap, worst {self.worst_gap_ms:.1f} ms, "
                f"{self.unheard} not heard, longest tone {self.longest_ms:.0f} ms "
                f"(the tone lasts {TONE_SECONDS * 1000:.0f} ms)")


@contextlib.contextmanager
def busy_machine(loops=None):
    """Twice as many busy loops as there are cores, at normal priority (nice 0, whatever the caller's),
    for the length of a with block."""
    count = loops if loops is not None else 2 * os.cpu_count()

    def normal_priority():
        try:
            os.setpriority(os.PRIO_PROCESS, 0, 0)
        except OSError:
            pass

    spinners = [subprocess.Popen(["/bin/sh", "-c", "while :; do :; done"], preexec_fn=normal_priority)
                for _ in range(count)]
    try:
        # Let the scheduler see them as the long-running tasks they are.
        time.sleep(1.0)
        yield
    finally:
        for spinner in spinners:
            spinner.kill()
        for spinner in spinners:
            spinner.wait()


def as_a_user(command):
    """The command as a desktop user runs it: at normal priority, and without the right to raise a
    thread's priority (which root has, and a user has only through the desktop's rtkit)."""
    prefix = ["nice", "-n", str(-os.getpriority(os.PRIO_PROCESS, 0))]
    if shutil.which("setpriv") and subprocess.run(["setpriv", "--bounding-set", "-sys_nice", "true"],
                                                  capture_output=True).returncode == 0:
        prefix += ["setpriv", "--bounding-set", "-sys_nice"]
    return prefix + command


def _normal_priority():
    try:
        os.setpriority(os.PRIO_PROCESS, 0, 0)
    except OSError:
        pass


def _record_play(monitor, play):
    """Runs play() (which starts the tone and returns when it was asked for), then waits for the tone
    to have sounded and the sink to have fallen quiet after it, and returns what was heard."""
    monitor.wait_for_quiet(QUIET)
    start = play()
    deadline = start + START_WITHIN
    began = None
    while time.monotonic() < deadline + TONE_SECONDS * 2:
        now = time.monotonic()
        if began is None:
            if monitor.peak(start, now) >= LOUD:
                began = now
            elif now > deadline:
                break
        elif monitor.peak(now - 0.3, now) < QUIET and now - began > 0.3:
            break
        time.sleep(0.02)
    return Play(monitor.samples(start, time.monotonic()))


class Pipwick:
    """A copy of the real program beside a Sounds folder whose letters are all the tone, on its
    one-player screen, started as a desktop user would start it."""

    def __init__(self, program):
        self.root = tempfile.mkdtemp(prefix="pipwick-tones-")
        copy = os.path.join(self.root, "pipwick")
        shutil.copy2(program, copy)
        sounds = os.path.join(self.root, "Sounds")
        shutil.copytree(os.path.join(os.path.dirname(os.path.abspath(program)), "Sounds"), sounds)
        for name in game_file_names("letter"):
            write_tone(os.path.join(sounds, name))
        self.game = Program(copy, tracer=as_a_user([]))
        self.game.wait_for_menu()
        self.screen = self.game.open_single()

    def point_at_letter(self):
        """From the bare background onto a letter, as a hand moves; returns when the pointer got there."""
        game, screen = self.game, self.screen
        x, y = BARE_BACKGROUND
        game.move_to(screen, x, y)
        game.settle(screen)
        for step in range(8):
            game.move_to(screen, x + step, y + 4 * step)
            time.sleep(0.012)
        began = time.monotonic()
        game.move_to(screen, *FIRST_ANSWER)
        return began

    def plays(self, monitor, count):
        return Summary([_record_play(monitor, self.point_at_letter) for _ in range(count)])

    def close(self):
        self.game.stop()
        shutil.rmtree(self.root, ignore_errors=True)


class Pacat:
    """The control: the same tone played by pacat, at its default latency unless told another."""

    def __init__(self, latency_ms=None):
        self.folder = tempfile.mkdtemp(prefix="pipwick-pacat-")
        path = os.path.join(self.folder, "tone.wav")
        write_tone(path)
        self.raw = tone_samples(path)
        self.latency_ms = latency_ms

    def play_once(self):
        command = ["pacat", "--playback", "--raw", "--format=s16le", f"--rate={TONE_RATE}", "--channels=1",
                   "--device", os.environ["PIPWICK_TEST_SINK"]]
        if self.latency_ms:
            command.append(f"--latency-msec={self.latency_ms}")
        began = time.monotonic()
        proc = subprocess.Popen(command, stdin=subprocess.PIPE, preexec_fn=_normal_priority)
        proc.stdin.write(self.raw)
        proc.stdin.close()
        self._proc = proc
        return began

    def plays(self, monitor, count):
        plays = []
        for _ in range(count):
            plays.append(_record_play(monitor, self.play_once))
            self._proc.wait(10)
        return Summary(plays)

    def close(self):
        shutil.rmtree(self.folder, ignore_errors=True)
