#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program on damaged installations: a copy of the program beside a damaged Sounds folder (or
on a machine without fonts) starts, plays a whole one-player question and a whole team question, and
quits. Every installation must show no message about the damage; a damaged sound must be silent while
the intact ones are heard, and a damaged animation must leave its plain light grey ground. Every kind
of asset is damaged in every way, several kinds to an installation, each in a way of its own.

    damaged.py <pipwick> [--part K/N] [case name ...]

A case is named as "intact", "letters missing" or "no Sounds folder"; --part K/N plays the intact
installation and the Kth of N shares of the damaged ones, so that N tests can play them side by side.

Sounds are heard through the test sink's monitor: a letter when the pointer reaches the first answer,
the wrong-answer tone with the first "Incorrect Answer" box, a cheer with the right answer, and the
buzzer with the first wrong answer on the team screen."""

import os
import random
import shutil
import struct
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import (BARE_BACKGROUND, DANCING_SMILEY, FIRST_ANSWER, INCORRECT, LIGHT_GREY, SCORES,  # noqa: E402
                    SMILEY_LINE, Failed, Monitor, Program, failed, game_file_names, require_session)

# Each kind of asset and the files a question will meet: any letter may be asked, any cheer drawn.
KINDS = {
    "letters": game_file_names("letter"),
    "cheers": game_file_names("cheer"),
    "wrong tone": game_file_names("wrong-tone"),
    "buzzer": game_file_names("buzzer"),
    "dancing smiley": ["DancingSmiley.gif"],
    "smiley line": ["SmileyLine.gif"],
}
SOUNDS = ("letters", "cheers", "wrong tone", "buzzer")
PICTURES = {"dancing smiley": DANCING_SMILEY, "smiley line": SMILEY_LINE}

# A sound is heard when its peak passes HEARD, and silent while it stays under SILENT (the null sink
# gives exact zeros when nothing plays; the quietest intact asset peaks above 13,000).
HEARD = 2000
SILENT = 100
# A damaged file may cost the program a little memory, never a large reservation: its peak of virtual
# memory stays within this much of the intact installation's.
RESERVE_SLACK_KIB = 512 * 1024
# Listening starts this long after the sound's cause, so that a cut-off earlier sound has faded away.
# A sound that must be heard is waited for up to HEARD_WITHIN: on a busy machine the program, the sound
# server or the recorder may be late, and nothing else sounds while the test waits. One that must be
# silent is listened for LISTEN after the program has taken its cause, long enough for the shortest
# sound of its kind to be heard.
SETTLE = 0.1
HEARD_WITHIN = 10.0
LISTEN = 0.45


# -- damage

def missing(path):
    os.remove(path)


def zero_bytes(path):
    open(path, "wb").close()


def truncated(path):
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(data[:len(data) // 2])


def random_bytes(path):
    rng = random.Random(os.path.basename(path))
    size = os.path.getsize(path)
    data = bytearray(rng.getrandbits(8) for _ in range(size))
    # Not a signature any decoder would recognise by chance (RIFF, GIF, MP3 frame sync, Ogg, ...).
    data[0:4] = b"\x00junk"[0:4]
    with open(path, "wb") as f:
        f.write(data)


def lying_header(path):
    """The data chunk claims about 2 GB, far more than the file holds."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    at = data.find(b"data")
    assert data[:4] == b"RIFF" and at > 0, path
    struct.pack_into("<I", data, 4, 0x7FFFFF00)
    struct.pack_into("<I", data, at + 4, 0x7FFFFE00)
    with open(path, "wb") as f:
        f.write(data)


def gif_blocks(data):
    """Splits a GIF into its header (with the global colour table), its blocks and its trailer."""
    flags = data[10]
    at = 13 + (3 * 2 ** ((flags & 7) + 1) if flags & 0x80 else 0)
    header, blocks = data[:at], []
    while data[at] != 0x3B:
        start = at
        if data[at] == 0x21:
            at += 2
        else:
            assert data[at] == 0x2C, "unexpected GIF block"
            local = data[at + 9]
            at += 10 + (3 * 2 ** ((local & 7) + 1) if local & 0x80 else 0) + 1
        while data[at]:
            at += data[at] + 1
        at += 1
        blocks.append(data[start:at])
    return header, blocks


def one_frame(path):
    with open(path, "rb") as f:
        header, blocks = gif_blocks(f.read())
    first = next(i for i, block in enumerate(blocks) if block[0] == 0x2C)
    # The first picture with the extensions before it (its timing and transparency).
    with open(path, "wb") as f:
        f.write(header + b"".join(blocks[:first + 1]) + b"\x3B")


def huge_screen(path):
    """The GIF declares a 65535 x 65535 picture."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    struct.pack_into("<HH", data, 6, 0xFFFF, 0xFFFF)
    with open(path, "wb") as f:
        f.write(data)


def huge_frame(path):
    """The picture is small, but its first frame declares itself 65535 x 65535."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    header, blocks = gif_blocks(bytes(data))
    at = len(header)
    for block in blocks:
        if block[0] == 0x2C:
            struct.pack_into("<HH", data, at + 5, 0xFFFF, 0xFFFF)
            break
        at += len(block)
    with open(path, "wb") as f:
        f.write(data)


# -- installations

# Each damage, and what a sound so damaged does or what an animation shows: "heard" or "silent";
# "picture", only its light grey ground ("grey"), or "any".
SOUND_DAMAGES = [
    ("missing", missing, "silent"),
    ("zero bytes", zero_bytes, "silent"),
    # Half a WAV still holds half a sound: what is there plays.
    ("truncated", truncated, "heard"),
    ("random bytes", random_bytes, "silent"),
    # The samples that are there play; the promise of more is not believed.
    ("with a header that lies about its size", lying_header, "heard"),
]
PICTURE_DAMAGES = [
    ("missing", missing, "grey"),
    ("zero bytes", zero_bytes, "grey"),
    # Half a GIF still holds its first frames: what is there shows.
    ("truncated", truncated, "picture"),
    ("random bytes", random_bytes, "grey"),
    ("of one frame", one_frame, "picture"),
    ("of huge declared size", huge_screen, "grey"),
    # A frame larger than its picture is cut to the picture; whatever of it shows, nothing may hang,
    # crash or be reported.
    ("with a frame of huge declared size", huge_frame, "any"),
]


class Installation:
    """A copy of the program beside a Sounds folder damaged in one or more ways, and what the program
    must do with it. Each kind of asset is met at its own moment of the play and judged on its own, so
    one start serves every kind damaged in its own way."""

    def __init__(self, cases, damages=None, folder=None, silent=False, no_fonts=False):
        self.cases = cases  # a name a damaged case, for the report
        self.damages = damages or {}  # kind: damage function
        self.folder = folder  # "missing" or "file"
        self.heard = {kind: "silent" if silent else "heard" for kind in SOUNDS}
        self.pictures = {kind: "grey" if silent else "picture" for kind in PICTURES}
        self.no_fonts = no_fonts

    @property
    def name(self):
        return "; ".join(self.cases)


def installations():
    """The intact installation, which every damaged one is measured against, then every damage of
    every kind: in each installation every kind is damaged in another way, each kind in every way in
    turn."""
    found = [Installation(["intact"])]
    rounds = max(len(SOUND_DAMAGES), len(PICTURE_DAMAGES))
    for i in range(rounds):
        # The last round, whose sounds are intact, also runs on a machine without fonts.
        installation = Installation([], no_fonts=i == rounds - 1)
        for damages, kinds, expected in ((SOUND_DAMAGES, SOUNDS, installation.heard),
                                         (PICTURE_DAMAGES, PICTURES, installation.pictures)):
            if i >= len(damages):
                continue
            for k, kind in enumerate(kinds):
                mode, damage, outcome = damages[(i + k) % len(damages)]
                installation.cases.append(f"{kind} {mode}")
                installation.damages[kind] = damage
                expected[kind] = outcome
        if installation.no_fonts:
            installation.cases.append("no fonts on the machine")
        found.append(installation)
    found += [
        Installation(["no Sounds folder"], folder="missing", silent=True),
        Installation(["Sounds is a file"], folder="file", silent=True),
    ]
    return found


def install(installation, program, root):
    """A copy of the program in a folder of its own, with the installation's Sounds folder beside it."""
    copy = os.path.join(root, "pipwick")
    shutil.copy2(program, copy)
    sounds = os.path.join(root, "Sounds")
    if installation.folder == "file":
        with open(sounds, "wb") as f:
            f.write(b"not a folder\n")
    elif installation.folder != "missing":
        shutil.copytree(os.path.join(os.path.dirname(os.path.abspath(program)), "Sounds"), sounds)
        for kind, damage in installation.damages.items():
            for name in KINDS[kind]:
                damage(os.path.join(sounds, name))
    env = dict(os.environ)
    if installation.no_fonts:
        # A font configuration that knows no folder: the machine has no fonts at all.
        config = os.path.join(root, "fonts.conf")
        with open(config, "w") as f:
            f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig></fontconfig>\n')
        env["FONTCONFIG_FILE"] = config
    return copy, env


# -- one start

def expect_no_report(game, when):
    reports = game.failure_reports()
    if reports:
        raise Failed(f"a failure report came up {when}")


class Verdicts:
    """What each kind of asset did in one start, judged kind by kind: a kind judged wrong does not keep
    the others from being judged."""

    def __init__(self, installation, monitor):
        self.installation = installation
        self.monitor = monitor
        self.wrong = []

    def case(self, kind):
        return next((case for case in self.installation.cases if case.startswith(kind + " ")),
                    self.installation.name)

    def sound(self, kind, start):
        """Judges the sound of a kind from start on; called once the program has taken its cause."""
        expected = self.installation.heard[kind]
        if expected == "heard":
            peak = self.monitor.wait_until_heard(start, HEARD, HEARD_WITHIN)
        else:
            peak = self.monitor.listen(start, max(start, time.monotonic()) + LISTEN - start)
        if expected == "heard" and peak < HEARD:
            self.wrong.append(f"{self.case(kind)}: the {kind} were not heard (peak {peak})")
        if expected == "silent" and peak > SILENT:
            self.wrong.append(f"{self.case(kind)}: the damaged {kind} were heard (peak {peak})")

    def pictures(self, game, screen):
        """Looks at both animations for half a second after a right answer."""
        seen = {kind: set() for kind in PICTURES}
        end = time.monotonic() + 0.5
        while time.monotonic() < end:
            for kind, area in PICTURES.items():
                seen[kind].update(game.pixels(screen, area))
            time.sleep(0.05)
        for kind, expected in self.installation.pictures.items():
            only_grey = seen[kind] == {LIGHT_GREY}
            if expected == "grey" and not only_grey:
                self.wrong.append(f"{self.case(kind)}: the {kind} shows more than its light grey ground: "
                                  f"{sorted(seen[kind])[:4]}")
            if expected == "picture" and only_grey:
                self.wrong.append(f"{self.case(kind)}: the {kind} shows only its grey ground")


def play_single(game, verdicts):
    screen = game.open_single()
    ground = game.background(screen)
    if ground == LIGHT_GREY:
        raise Failed("the window background is the animations' grey; the picture check cannot tell them apart")

    # Pointing at the first answer speaks its letter; nothing has sounded before.
    game.move_to(screen, BARE_BACKGROUND[0] + 1, BARE_BACKGROUND[1])
    game.settle(screen)
    pointed = time.monotonic()
    game.move_to(screen, *FIRST_ANSWER)
    game.settle(screen)
    verdicts.sound("letters", pointed)
    game.move_to(screen, *BARE_BACKGROUND)

    heard_wrong = heard_right = False
    for _ in range(12):
        game.focus(screen)
        for digit in "1234":
            outcome = game.answer_single(screen, digit, ground)
            if outcome == "right":
                if not heard_right:
                    heard_right = True
                    # The pictures are looked at while the cheer is recorded.
                    cheer = time.monotonic() + SETTLE
                    verdicts.pictures(game, screen)
                    verdicts.sound("cheers", cheer)
                break
            title = outcome.get_wm_name()
            if title != INCORRECT:
                raise Failed(f"a wrong answer brought {title!r}")
            if not heard_wrong:
                heard_wrong = True
                verdicts.sound("wrong tone", time.monotonic() + SETTLE)
            game.close_box(outcome)
            game.focus(screen)
        expect_no_report(game, "on the one-player screen")
        if heard_wrong:
            break
        game.next_question(screen, ground)
    if not heard_wrong:
        raise Failed("twelve questions answered right at the first try")
    game.leave(screen, "x")


def play_teams(game, verdicts):
    screen = game.open_teams()
    heard_wrong = False
    for _ in range(8):
        for digit in "1234":
            game.focus(screen)
            game.key(digit)
            box = game.wait_for_box()
            title = box.get_wm_name()
            if title == INCORRECT:
                if not heard_wrong:
                    heard_wrong = True
                    verdicts.sound("buzzer", time.monotonic() + SETTLE)
                game.close_box(box)
                continue
            if title not in SCORES:
                raise Failed(f"an answer on the team screen brought {title!r}")
            game.close_box(box)
            break
        expect_no_report(game, "on the team screen")
        if heard_wrong:
            break
    if not heard_wrong:
        raise Failed("eight team questions answered right at the first try")
    game.leave(screen, "m")


def run(installation, program, monitor):
    """Plays a start of the program on the installation; returns what was judged wrong and the peak of
    virtual memory."""
    verdicts = Verdicts(installation, monitor)
    with tempfile.TemporaryDirectory(prefix="pipwick-damaged-") as root:
        copy, env = install(installation, program, root)
        game = Program(copy, env=env)
        try:
            game.wait_for_menu()
            expect_no_report(game, "at start")
            play_single(game, verdicts)
            play_teams(game, verdicts)
            expect_no_report(game, "on the menu")
            peak = game.peak_virtual_kib()
            code = game.quit()
            if code != 0:
                raise Failed(f"the program ended with {code}")
        except Exception as failure:
            raise failed(game, failure) from failure
        game.d.close()
        return verdicts.wrong, peak


def main():
    require_session(sound=True)
    program = sys.argv[1]
    chosen = sys.argv[2:]
    part, parts = 1, 1
    if chosen and chosen[0] == "--part":
        part, parts = (int(n) for n in chosen[1].split("/"))
        chosen = chosen[2:]
    monitor = Monitor()
    failures = 0
    intact_peak = None
    started = time.monotonic()
    try:
        intact, *damaged = installations()
        for installation in [intact] + damaged[part - 1::parts]:
            if chosen and not set(chosen) & set(installation.cases):
                continue
            begun = time.monotonic()
            try:
                wrong, peak = run(installation, program, monitor)
                if installation.cases == ["intact"]:
                    intact_peak = peak
                elif intact_peak and peak > intact_peak + RESERVE_SLACK_KIB:
                    wrong.append(f"the program reserved {(peak - intact_peak) // 1024} MiB more than with the "
                                 "intact installation")
            except Exception as failure:
                wrong = [str(failure)]
            failures += len(wrong)
            print(f"{'FAIL' if wrong else 'PASS'}: {installation.name} ({time.monotonic() - begun:.1f} s)"
                  + "".join(f"\n    {line}" for line in wrong), flush=True)
    finally:
        monitor.close()
    print(f"{failures} failure(s)" if failures else "every case passed", f"in {time.monotonic() - started:.0f} s")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
