# SPDX-License-Identifier: MIT
# What the Wayland tests' native windows share: an undecorated GTK window holding one drawing,
# placed by the caller (maximised, full screen), shown until it is closed.
import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402


def show(title, draw, place):
    window = Gtk.Window(title=title)
    window.set_decorated(False)
    area = Gtk.DrawingArea()
    area.connect("draw", draw)
    window.add(area)
    window.connect("destroy", Gtk.main_quit)
    place(window)
    window.show_all()
    Gtk.main()
