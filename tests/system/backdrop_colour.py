# SPDX-License-Identifier: GPL-3.0-or-later
"""The backdrop's colour as the screen shows it, on displays of different colour depths: the real
program runs on a private X server of each depth, and the colour is read back from the screen beside
the menu once the introduction is over.

Usage: backdrop_colour.py <pipwick>"""

import os
import sys
import time

from driver import Gone, Program, private_display, require_session
from Xlib import X, display as xdisplay

# The toolkit's own window colour, which the backdrop has like every other window of the program.
WINDOW_GREY = (0xEF, 0xEF, 0xEF)

# Depth, and how far a channel may be from the colour: a 16-bit pixel keeps 5 or 6 bits of each.
DEPTHS = [
    (24, 0),
    (16, 8),
]


def screen_colour(d, x, y):
    """The colour of one pixel of the screen, as (r, g, b), whatever the visual's pixel format."""
    screen = d.screen()
    visual = next(v for depth in screen.allowed_depths for v in depth.visuals
                  if v.visual_id == screen.root_visual)
    image = screen.root.get_image(x, y, 1, 1, X.ZPixmap, 0xFFFFFFFF)
    data = image.data if isinstance(image.data, (bytes, bytearray)) else image.data.encode("latin-1")
    pixel = int.from_bytes(data, "little")

    def channel(mask):
        shift = (mask & -mask).bit_length() - 1
        top = mask >> shift
        return round(((pixel & mask) >> shift) * 255 / top)

    return channel(visual.red_mask), channel(visual.green_mask), channel(visual.blue_mask)


def off_by(colour):
    return max(abs(a - b) for a, b in zip(colour, WINDOW_GREY))


def backdrop_colour(pipwick, display_name, tolerance):
    """Starts the program on that display and waits for the backdrop beside the menu to take the
    window colour (a toolkit that paints the window itself may first show its own ground); returns the
    last colour seen."""
    program = Program(pipwick, env=dict(os.environ, DISPLAY=display_name))
    d = xdisplay.Display(display_name)
    size = d.screen()
    corner = (size.width_in_pixels - 2, size.height_in_pixels - 2)
    try:
        program.wait_for_title("Quillmoor")
        program.wait_until_gone("Quillmoor")
        colour = None
        deadline = time.monotonic() + 10.0
        while time.monotonic() < deadline:
            colour = screen_colour(d, *corner)
            if off_by(colour) <= tolerance:
                break
            time.sleep(0.05)
        return colour
    finally:
        d.close()
        program.stop()


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    require_session(tools=("Xvfb",))
    for name in ("QT_STYLE_OVERRIDE", "QT_QPA_PLATFORMTHEME", "QT_QPA_PLATFORM"):
        os.environ.pop(name, None)
    failures = []
    for depth, tolerance in DEPTHS:
        try:
            with private_display(depth) as name:
                colour = backdrop_colour(sys.argv[1], name, tolerance)
        except (Gone, TimeoutError) as error:
            failures.append(f"depth {depth}: {error}")
            continue
        off = off_by(colour)
        verdict = "ok" if off <= tolerance else "WRONG"
        print(f"depth {depth}: backdrop #{colour[0]:02X}{colour[1]:02X}{colour[2]:02X}, "
              f"expected #{WINDOW_GREY[0]:02X}{WINDOW_GREY[1]:02X}{WINDOW_GREY[2]:02X} within {tolerance}: {verdict}")
        if off > tolerance:
            failures.append(f"depth {depth}: the backdrop is #{colour[0]:02X}{colour[1]:02X}{colour[2]:02X}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
