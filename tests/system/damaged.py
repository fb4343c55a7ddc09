#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program on damaged installations: for each case a copy of the program beside a damaged
Sounds folder (or on a machine without fonts) starts, plays a whole one-player question and a whole team
question, and quits. Every case must show no message about the damage; a damaged sound must be silent
while the intact ones are heard, and a damaged animation must leave its plain light grey ground.

    damaged.py <pipwick> [case name ...]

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
from game import (BARE_BACKGROUND, DANCING_SMILEY, FIRST_ANSWER, INCORRECT, LIGHT_GREY, SCORES,  # noqa: E402
                  SMILEY_LINE, Failed, Game, Monitor, failed, require_session)
from driver import game_file_names  # noqa: E402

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
# Listening starts this long after the sound's cause, so that a cut-off earlier sound has faded away,
# and lasts long enough for the shortest sound of its kind to be heard.
SETTLE = 0.1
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


# -- cases

class Case:
    """One damaged installation and what the program must do with it."""

    def __init__(self, name, damage=None, kinds=(), folder=None, heard=None, pictures=None, no_fonts=False):
        self.name = name
        self.damage = damage
        self.kinds = kinds
        self.folder = folder  # "missing" or "file"
        # What each sound does ("heard" or "silent") and what each animation shows ("grey", "picture"
        # or "any");
        # anything not named is intact.
        self.heard = {kind: "heard" for kind in SOUNDS}
        self.heard.update(heard or {})
        self.pictures = {kind: "picture" for kind in PICTURES}
        self.pictures.update(pictures or {})
        self.no_fonts = no_fonts
        # Listening takes time: only where sound is damaged, and in the intact control.
        self.listens = name == "intact" or any(kind in SOUNDS for kind in kinds) or folder is not None
        self.looks = name == "intact" or not all(kind in SOUNDS for kind in kinds) or folder is not None


def cases():
    found = [Case("intact")]
    damages = [("missing", missing, "silent", "grey"), ("zero bytes", zero_bytes, "silent", "grey"),
               # Half a WAV still holds half a sound, and half a GIF its first frames: what is there shows.
               ("truncated", truncated, "heard", "picture"),
               ("random bytes", random_bytes, "silent", "grey")]
    for kind in KINDS:
        for mode, damage, sound, picture in damages:
            if kind in SOUNDS:
                found.append(Case(f"{kind} {mode}", damage, (kind,), heard={kind: sound}))
            else:
                found.append(Case(f"{kind} {mode}", damage, (kind,), pictures={kind: picture}))
    silent = {kind: "silent" for kind in SOUNDS}
    grey = {kind: "grey" for kind in PICTURES}
    found += [
        Case("no Sounds folder", folder="missing", heard=silent, pictures=grey),
        Case("Sounds is a file", folder="file", heard=silent, pictures=grey),
        # The samples that are there play; the promise of more is not believed.
        Case("WAV headers that lie about their size", lying_header, SOUNDS),
        Case("GIFs of one frame", one_frame, tuple(PICTURES)),
        Case("GIFs of huge declared size", huge_screen, tuple(PICTURES), pictures=grey),
        # A frame larger than its picture is cut to the picture; whatever of it shows, nothing may
        # hang, crash or be reported.
        Case("GIF frames of huge declared size", huge_frame, tuple(PICTURES),
             pictures={kind: "any" for kind in PICTURES}),
        Case("no fonts on the machine", no_fonts=True),
    ]
    return found


def install(case, program, root):
    """A copy of the program in a folder of its own, with the case's Sounds folder beside it."""
    copy = os.path.join(root, "pipwick")
    shutil.copy2(program, copy)
    sounds = os.path.join(root, "Sounds")
    if case.folder == "file":
        with open(sounds, "wb") as f:
            f.write(b"not a folder\n")
    elif case.folder != "missing":
        shutil.copytree(os.path.join(os.path.dirname(os.path.abspath(program)), "Sounds"), sounds)
        for kind in case.kinds:
            for name in KINDS[kind]:
                case.damage(os.path.join(sounds, name))
    env = dict(os.environ)
    if case.no_fonts:
        # A font configuration that knows no folder: the machine has no fonts at all.
        config = os.path.join(root, "fonts.conf")
        with open(config, "w") as f:
            f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig></fontconfig>\n')
        env["FONTCONFIG_FILE"] = config
    return copy, env


# -- one case

def expect_no_report(game, when):
    reports = game.failure_reports()
    if reports:
        raise Failed(f"a failure report came up {when}")


def judge_sound(case, kind, monitor, start):
    if not case.listens:
        return
    expected = case.heard[kind]
    peak = monitor.listen(start, LISTEN)
    if expected == "heard" and peak < HEARD:
        raise Failed(f"the {kind} were not heard (peak {peak})")
    if expected == "silent" and peak > SILENT:
        raise Failed(f"the damaged {kind} were heard (peak {peak})")


def judge_pictures(game, screen, case):
    """Looks at both animations for half a second after a right answer."""
    if not case.looks:
        return
    seen = {kind: set() for kind in PICTURES}
    end = time.monotonic() + 0.5
    while time.monotonic() < end:
        for kind, area in PICTURES.items():
            seen[kind].update(game.pixels(screen, area))
        time.sleep(0.05)
    for kind, expected in case.pictures.items():
        only_grey = seen[kind] == {LIGHT_GREY}
        if expected == "grey" and not only_grey:
            raise Failed(f"the {kind} shows more than its light grey ground: {sorted(seen[kind])[:4]}")
        if expected == "picture" and only_grey:
            raise Failed(f"the {kind} shows only its grey ground")


def play_single(game, monitor, case):
    screen = game.open_single()
    ground = game.background(screen)
    if ground == LIGHT_GREY:
        raise Failed("the window background is the animations' grey; the picture check cannot tell them apart")

    # Pointing at the first answer speaks its letter; nothing has sounded before.
    game.move_to(screen, BARE_BACKGROUND[0] + 1, BARE_BACKGROUND[1])
    game.settle(screen)
    game.move_to(screen, *FIRST_ANSWER)
    judge_sound(case, "letters", monitor, time.monotonic())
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
                    judge_pictures(game, screen, case)
                    judge_sound(case, "cheers", monitor, cheer)
                break
            title = outcome.get_wm_name()
            if title != INCORRECT:
                raise Failed(f"a wrong answer brought {title!r}")
            if not heard_wrong:
                heard_wrong = True
                judge_sound(case, "wrong tone", monitor, time.monotonic() + SETTLE)
            game.close_box(outcome)
            game.focus(screen)
        expect_no_report(game, "on the one-player screen")
        if heard_wrong:
            break
        game.next_question(screen, ground)
    if not heard_wrong:
        raise Failed("twelve questions answered right at the first try")
    game.leave(screen, "x")


def play_teams(game, monitor, case):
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
                    judge_sound(case, "buzzer", monitor, time.monotonic() + SETTLE)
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


def run(case, program, monitor):
    with tempfile.TemporaryDirectory(prefix="pipwick-damaged-") as root:
        copy, env = install(case, program, root)
        game = Game([copy], env=env)
        try:
            game.wait_for_menu()
            expect_no_report(game, "at start")
            play_single(game, monitor, case)
            play_teams(game, monitor, case)
            expect_no_report(game, "on the menu")
            peak = game.peak_virtual_kib()
            code = game.quit()
            if code != 0:
                raise Failed(f"the program ended with {code}")
        except Exception as failure:
            raise failed(game, failure) from failure
        game.d.close()
        return peak


def main():
    require_session(sound=True)
    program = sys.argv[1]
    chosen = sys.argv[2:]
    monitor = Monitor()
    failures = []
    intact_peak = None
    started = time.monotonic()
    try:
        for case in cases():
            if chosen and case.name not in chosen:
                continue
            begun = time.monotonic()
            try:
                peak = run(case, program, monitor)
                if case.name == "intact":
                    intact_peak = peak
                elif intact_peak and peak > intact_peak + RESERVE_SLACK_KIB:
                    raise Failed(f"the program reserved {(peak - intact_peak) // 1024} MiB more than with the "
                                 "intact installation")
                print(f"PASS: {case.name} ({time.monotonic() - begun:.1f} s)", flush=True)
            except Exception as failure:
                print(f"FAIL: {case.name}: {failure}", flush=True)
                failures.append(case.name)
    finally:
        monitor.close()
    print(f"{len(failures)} of the cases failed" if failures else "every case passed",
          f"in {time.monotonic() - started:.0f} s")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
