#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Long tones on a busy machine, heard at the test sink: every letter of a copy of the program's Sounds
folder is a tone of 1.5 s, and the pointer goes from the one-player screen's background onto a letter
again and again while twice as many busy loops as there are cores run at normal priority. Any gap in
any tone fails. The same tone played by pacat at its default latency is the control: when it breaks
up too, the machine is too slow to judge, and the test says so and fails.

    unbroken_sound.py <pipwick> [plays] [control plays]"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import Monitor, failed, require_session  # noqa: E402
import tone_gaps  # noqa: E402


def main():
    require_session(sound=True, tools=("pacat", "parec"))
    program = sys.argv[1]
    plays = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    control_plays = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    monitor = Monitor()
    pipwick = None
    try:
        pipwick = tone_gaps.Pipwick(program)
        control = tone_gaps.Pacat()
        try:
            with tone_gaps.busy_machine():
                heard = pipwick.plays(monitor, plays)
                controlled = control.plays(monitor, control_plays)
        finally:
            control.close()
    except Exception as failure:
        if pipwick:
            raise failed(pipwick.game, failure) from failure
        raise
    finally:
        if pipwick:
            pipwick.close()
        monitor.close()
    print(f"Pipwick, busy: {heard.describe()}")
    print(f"control, pacat at its default latency, busy: {controlled.describe()}")
    for who, summary in (("Pipwick", heard), ("control", controlled)):
        for number, play in enumerate(summary.plays, 1):
            if play.gaps_ms or not play.heard:
                print(f"  {who}, play {number}: {play.describe()}")
    if controlled.with_gap or controlled.unheard:
        print("FAIL: the machine is too slow to judge: the control broke up too")
        return 1
    if heard.with_gap or heard.unheard:
        print("FAIL: Pipwick's sound broke up on a busy machine")
        return 1
    print("PASS: no gap in any tone")
    return 0


if __name__ == "__main__":
    sys.exit(main())
