# SPDX-License-Identifier: MIT
# A native Wayland window for the Wayland tests: maximised, in four upright stripes of known
# colours, left to right; with a monitor's number, full screen on that monitor, in four other
# colours.
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
import test_window  # noqa: E402

MONITOR = int(sys.argv[1]) if len(sys.argv) > 1 else None
STRIPES = (
    [(255, 128, 0), (18, 52, 86), (0, 0, 0), (255, 255, 255)]
    if MONITOR is None
    else [(0, 255, 0), (255, 0, 255), (0, 0, 255), (128, 128, 128)]
)


def draw(area, cairo):
    width = area.get_allocated_width()
    height = area.get_allocated_height()
    for index, (red, green, blue) in enumerate(STRIPES):
        cairo.set_source_rgb(red / 255, green / 255, blue / 255)
        cairo.rectangle(index * width / len(STRIPES), 0, width / len(STRIPES), height)
        cairo.fill()


def place(window):
    if MONITOR is None:
        window.maximize()
    else:
        window.fullscreen_on_monitor(window.get_screen(), MONITOR)


test_window.show("horone test stripes", draw, place)
