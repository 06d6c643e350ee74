# SPDX-License-Identifier: MIT
# What a video does to the desktop, for bench/sharing.sh: a native Wayland window full screen
# whose whole picture changes at every frame that the desktop asks it for. The frames drawn so
# far are written, as a number, to the file named first, at each frame.
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "wayland"))
import test_window  # noqa: E402

counter = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
frames = 0


def draw(area, cairo):
    global frames
    frames += 1
    # A new colour in every frame, so that every pixel changes.
    cairo.set_source_rgb((frames * 7 % 256) / 255, (frames * 3 % 256) / 255, 0.5)
    cairo.paint()
    text = b"%d\n" % frames
    os.pwrite(counter, text.ljust(16), 0)


def place(window):
    window.fullscreen()
    # The frame clock asks for a frame when the desktop can show one.
    window.add_tick_callback(lambda widget, clock: widget.queue_draw() or True)


test_window.show("horone bench movie", draw, place)
