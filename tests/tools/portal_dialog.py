# SPDX-License-Identifier: MIT
"""Answers GNOME's screen-sharing dialog as a person would, by its controls' names and roles.

    portal_dialog.py share|share-with-pointer|cancel [--every-monitor] [--timeout SECONDS]
    portal_dialog.py shown          exits 0 where the dialog is open now, 1 where it is not

Reads the dialog through the accessibility bus, as a screen reader does, so that a new look of
the dialog (its colours, its order of rows) does not matter. Waits for the dialog to come to
rest, chooses the first monitor (or every one), turns "Allow remote interaction" on where asked,
presses Share or Cancel, and waits for the dialog to close. Exits 0 when done; otherwise says
why on standard error and exits 1.
"""

import argparse
import sys
import time

import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# Older names of calls, kept by the library, are what both its versions answer.
warnings.filterwarnings("ignore", category=DeprecationWarning)


def children(node):
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            yield child


def descendants(node):
    for child in children(node):
        yield child
        yield from descendants(child)


def words(node):
    """The words of a control's name, without mnemonic marks ("_Share Share" is Share)."""
    return set((node.get_name() or "").replace("_", "").split())


# A push button, which newer accessibility libraries name a button.
buttons = {Atspi.Role.PUSH_BUTTON, getattr(Atspi.Role, "BUTTON", None)}


def button(frame, label):
    for node in descendants(frame):
        if node.get_role() in buttons and label in words(node):
            return node
    return None


def dialog():
    """The frame or dialog that holds both a Share and a Cancel button, or None."""
    desktop = Atspi.get_desktop(0)
    for application in children(desktop):
        for frame in children(application):
            if frame.get_role() not in (Atspi.Role.FRAME, Atspi.Role.DIALOG, Atspi.Role.WINDOW):
                continue
            if button(frame, "Share") and button(frame, "Cancel"):
                return frame
    return None


def shape(frame):
    """What the dialog shows, as roles and names: unchanged while it is at rest."""
    return [(node.get_role(), node.get_name()) for node in descendants(frame)]


# A switch is a check box to older accessibility libraries, which have no role of its own.
toggles = {Atspi.Role.CHECK_BOX, Atspi.Role.TOGGLE_BUTTON, getattr(Atspi.Role, "SWITCH", None)}


def named_remote(node):
    return "remote" in (node.get_name() or "").lower()


def remote_interaction(frame):
    """The switch or check box named "Allow remote interaction" that can be toggled, or None:
    its row may carry the same name and role without the action."""
    for node in descendants(frame):
        if node.get_role() in toggles and named_remote(node) and node.get_n_actions() > 0:
            return node
    return None


class Monitor:
    """One monitor that the dialog offers, chosen or not."""

    def __init__(self, chosen, choose):
        self.chosen = chosen
        self.choose = choose


def monitors(frame):
    """The monitors the dialog offers: rows of a list whose rows hold no switch (GNOME 43), or
    else tiles that toggle, other than the remote interaction switch (GNOME 48)."""
    for node in descendants(frame):
        if node.get_role() not in (Atspi.Role.LIST, Atspi.Role.LIST_BOX):
            continue
        rows = [row for row in children(node) if row.get_role() == Atspi.Role.LIST_ITEM]
        if rows and not any(remote_interaction(row) for row in rows):
            return [Monitor(lambda i=index, listing=node: listing.is_child_selected(i),
                            lambda i=index, listing=node: listing.select_child(i))
                    for index in range(len(rows))]
    return [Monitor(lambda tile=node: is_on(tile), lambda tile=node: act(tile, "click"))
            for node in descendants(frame)
            if node.get_role() == Atspi.Role.TOGGLE_BUTTON and not named_remote(node)]


def is_on(node):
    states = node.get_state_set()
    return states.contains(Atspi.StateType.CHECKED) or states.contains(Atspi.StateType.PRESSED)


def act(node, name):
    """Does the control's action of that name (click, toggle, activate)."""
    for index in range(node.get_n_actions()):
        if node.get_action_name(index) == name:
            return node.do_action(index)
    return False


def wait_for(predicate, seconds, pause=0.1):
    deadline = time.monotonic() + seconds
    while True:
        try:
            value = predicate()
        except gi.repository.GLib.Error:
            value = None
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(pause)


def at_rest(seconds):
    """The dialog once it has shown the same controls for a second: rows and switches are
    added after it first appears."""
    last = {"shape": None, "since": 0.0}

    def settled():
        frame = dialog()
        if frame is None:
            last["shape"] = None
            return None
        now = shape(frame)
        if now != last["shape"]:
            last["shape"], last["since"] = now, time.monotonic()
            return None
        return frame if time.monotonic() - last["since"] >= 1.0 else None

    return wait_for(settled, seconds, pause=0.2)


def choose_monitors(frame, every):
    offered = monitors(frame)
    if not offered:
        return "the dialog lists no monitor"
    wanted = offered if every else offered[:1]
    for monitor in wanted:
        if not monitor.chosen() and not monitor.choose():
            return "a monitor could not be chosen"
    if not wait_for(lambda: all(monitor.chosen() for monitor in wanted), 3):
        return "the monitors did not become chosen"
    return None


def answer(how, every, timeout):
    frame = at_rest(timeout)
    if frame is None:
        return "the portal's dialog did not appear"
    if how == "cancel":
        if not act(button(frame, "Cancel"), "click"):
            return "Cancel could not be pressed"
    else:
        why = choose_monitors(frame, every)
        if why:
            return why
        if how == "share-with-pointer":
            switch = remote_interaction(frame)
            if switch is None:
                return "the dialog has no remote interaction switch"
            if not is_on(switch):
                act(switch, "toggle") or act(switch, "click") or act(switch, "activate")
            if not wait_for(lambda: is_on(switch), 3):
                return "the switch did not turn on"
        share = button(frame, "Share")
        if not wait_for(lambda: share.get_state_set().contains(Atspi.StateType.SENSITIVE), 3):
            return "Share stayed greyed out"
        if not act(share, "click"):
            return "Share could not be pressed"
    if not wait_for(lambda: dialog() is None, 5):
        return "the dialog did not close"
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("how", choices=["share", "share-with-pointer", "cancel", "shown"])
    parser.add_argument("--every-monitor", action="store_true")
    parser.add_argument("--timeout", type=float, default=20)
    arguments = parser.parse_args()
    if arguments.how == "shown":
        return 0 if dialog() is not None else 1
    why = answer(arguments.how, arguments.every_monitor, arguments.timeout)
    if why:
        print(why, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
