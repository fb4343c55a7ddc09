#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A long one-player session of the real program, with sound on, through X input: its memory must stay
level over many questions and many message boxes.

1. Answers <questions> questions, trying the four answers in a seeded random order until the right
   one, so each question takes from none to three wrong picks before the right one.
2. Then picks wrong answers again and again, a second pick of the same wrong answer included, <boxes>
   times, each bringing an "Incorrect Answer" box.
   The program's anonymous resident memory (its heap) after both must be within MEMORY_SLACK_KIB of what
   it was after the first WARM_UP questions.
3. With <boxes> "full", the wrong picks go on until the tally of wrong answers has counted 32,767, and
   the memory must still be level. The next wrong pick passes the 16-bit counter: it must bring exactly
   one failure report (the "Pipwick" box), then the "Incorrect Answer" box as usual; the game must then
   go on: the question is answered, the next one too, and the program leaves the game and quits
   cleanly.

    long_session.py <pipwick> <questions> <boxes, or full> [seed]

A right answer brings no box; the test sees it from the dancing smiley appearing on screen."""

import os
import random
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import INCORRECT, SHELL, Program, require_session  # noqa: E402

WRONG_LIMIT = 32767
WARM_UP = 100
# Over a whole session of 10,000 questions and the thirty thousand boxes to the tally's limit the heap
# moves by a few dozen KiB; message boxes that each left a kilobyte in the pixmap cache passed this
# after about a thousand boxes.
MEMORY_SLACK_KIB = 1024


class Session:
    """The one-player screen being played, with the test's own count of right and wrong picks."""

    def __init__(self, game, screen, rng):
        self.game = game
        self.screen = screen
        self.rng = rng
        self.ground = game.background(screen)
        self.right = 0
        self.wrong = 0

    def pick(self, digit):
        """One pick; returns "right", or closes the Incorrect Answer box of a wrong one."""
        outcome = self.game.answer_quickly(self.screen, digit, self.ground)
        if outcome == "right":
            self.right += 1
            return outcome
        self.expect(outcome, INCORRECT)
        self.wrong += 1
        self.close(outcome)
        return "wrong"

    def expect(self, box, title):
        shown = box.get_wm_name()
        if shown != title:
            raise AssertionError(f"after {self.right} right and {self.wrong} wrong picks a box {shown!r} "
                                 f"came up instead of {title!r}")

    def close(self, box):
        self.game.close_quickly(box)
        self.game.focus(self.screen)

    def question(self):
        """Tries the answers in a random order until the right one; returns the wrong ones."""
        wrong = []
        for digit in self.rng.sample("1234", 4):
            if self.pick(digit) == "right":
                return wrong
            wrong.append(digit)
        raise AssertionError("none of the four answers was right")

    def next_question(self):
        self.game.next_question(self.screen, self.ground)

    def overflowed(self, box):
        """A wrong pick past the counter's limit: the failure report, then the Incorrect Answer box,
        and nothing more."""
        self.expect(box, SHELL)
        self.close(box)
        incorrect = self.game.next_box()
        self.expect(incorrect, INCORRECT)
        self.close(incorrect)
        self.game.settle(self.screen)
        if self.game.boxes():
            raise AssertionError(f"more boxes after the overflow: {self.game.titles()}")


def main():
    if len(sys.argv) not in (4, 5) or not (sys.argv[3] == "full" or sys.argv[3].isdigit()):
        sys.exit(__doc__)
    require_session(sound=True)
    program = sys.argv[1]
    questions = int(sys.argv[2])
    to_overflow = sys.argv[3] == "full"
    boxes = WRONG_LIMIT if to_overflow else int(sys.argv[3])
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 20261213
    if questions < WARM_UP:
        sys.exit(f"at least {WARM_UP} questions, to compare memory after the first {WARM_UP}")
    started = time.monotonic()
    game = Program(program)

    def level(after):
        heap = game.heap_kib()
        print(f"{after} after {time.monotonic() - started:.0f} s: heap {heap} KiB, {heap - warm:+d} KiB since "
              f"the first {WARM_UP} questions", flush=True)
        if abs(heap - warm) > MEMORY_SLACK_KIB:
            raise AssertionError(f"the heap went from {warm} KiB to {heap} KiB over {after}")

    try:
        game.wait_for_menu()
        screen = game.open_single()
        game.drain()
        s = Session(game, screen, random.Random(seed))

        for n in range(1, questions + 1):
            s.question()
            s.next_question()
            if n == WARM_UP:
                warm = game.heap_kib()
        level(f"{questions} questions, {s.right} right and {s.wrong} wrong picks")

        # Wrong picks, question after question: a wrong answer found, picked again a few dozen times,
        # then the question finished while that cannot pass the limit.
        target = min(s.wrong + boxes, WRONG_LIMIT)
        known = None
        while s.wrong < target:
            if known is None:
                for digit in s.rng.sample("1234", 4):
                    if s.pick(digit) == "wrong":
                        known = digit
                        break
                    s.next_question()
                continue
            for _ in range(min(s.rng.randint(1, 60), target - s.wrong)):
                s.pick(known)
            if WRONG_LIMIT - s.wrong >= 3:
                s.question()
                s.next_question()
                known = None
        level(f"{s.wrong} wrong picks")

        if to_overflow:
            # The one pick too many: one failure report, then the usual box.
            while True:
                digit = known or s.rng.choice("1234")
                outcome = game.answer_quickly(screen, digit, s.ground)
                if outcome != "right":
                    break
                s.right += 1
                s.next_question()
            s.overflowed(outcome)
            print("the overflow was reported once; playing on", flush=True)

            # Playing on: the question and the next one are answered; a wrong pick on the way is
            # reported the same way, since the counter stays full.
            for _ in range(2):
                for digit in s.rng.sample("1234", 4):
                    outcome = game.answer_quickly(screen, digit, s.ground)
                    if outcome == "right":
                        s.right += 1
                        break
                    s.overflowed(outcome)
                s.next_question()
        game.leave(screen, "x")
        code = game.quit()
        if code != 0:
            raise AssertionError(f"the program ended with {code}")
    except Exception as failure:
        output = game.report()
        game.stop()
        print(f"FAIL (seed {seed}): {failure}" + (f"\nprogram output:\n{output[-3000:]}" if output.strip() else ""))
        sys.exit(1)
    game.d.close()
    print(f"PASS in {time.monotonic() - started:.0f} s")


if __name__ == "__main__":
    main()
