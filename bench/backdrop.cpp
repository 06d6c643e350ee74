// SPDX-License-Identifier: MIT
// Gives the root window a backdrop for bench/idle.sh: black above the middle of the screen, and
// below it a gradient in which a step of one pixel right and down changes each of red, green and
// blue, so that a pointer moving there changes every value the window shows.
//   horone_backdrop
// The backdrop stays after it exits (the root window keeps its background pixmap).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "horone_backdrop: no X display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    const int depth = DefaultDepth(display, screen);
    if (depth != 24) {
        std::fprintf(stderr, "horone_backdrop: the screen's depth is %d, not 24\n", depth);
        return 1;
    }
    Pixmap pixmap = XCreatePixmap(display, root, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), static_cast<unsigned>(depth));
    XImage* image = XGetImage(display, pixmap, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned long pixel = 0;
            if (y >= height / 2) {
                const unsigned long red = static_cast<unsigned long>(x) & 0xFF;
                const unsigned long green = static_cast<unsigned long>(y) & 0xFF;
                const unsigned long blue = static_cast<unsigned long>(x + y * 3) & 0xFF;
                pixel = red << 16 | green << 8 | blue;
            }
            XPutPixel(image, x, y, pixel);
        }
    }
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    XFreeGC(display, gc);
    XDestroyImage(image);
    XFreePixmap(display, pixmap);
    XCloseDisplay(display);
    return 0;
}
