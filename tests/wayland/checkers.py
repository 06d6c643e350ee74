# SPDX-License-Identifier: MIT
# A native Wayland window for the scaled-monitor tests: full screen, a checkerboard of single
# device pixels, each two by two of them red, green / blue, yellow, at whatever scale the
# desktop gives the window.
import sys

import cairo

sys.dont_write_bytecode = True  # nothing written into the source tree
import test_window  # noqa: E402

# Left to right, top to bottom, as the bytes of Cairo's 24-bit format: blue, green, red, pad.
CELLS = [(0, 0, 255), (0, 255, 0), (255, 0, 0), (0, 255, 255)]


def draw(area, context):
    scale = area.get_scale_factor()
    tile = cairo.ImageSurface(cairo.FORMAT_RGB24, 2, 2)
    stride = tile.get_stride()
    data = tile.get_data()
    for index, (blue, green, red) in enumerate(CELLS):
        at = (index // 2) * stride + (index % 2) * 4
        data[at : at + 4] = bytes((blue, green, red, 0))
    tile.mark_dirty()
    # One pixel of the tile to one pixel of the window's buffer.
    tile.set_device_scale(scale, scale)
    pattern = cairo.SurfacePattern(tile)
    pattern.set_extend(cairo.EXTEND_REPEAT)
    pattern.set_filter(cairo.FILTER_NEAREST)
    context.set_source(pattern)
    context.paint()


test_window.show("horone test checkers", draw, lambda window: window.fullscreen())
