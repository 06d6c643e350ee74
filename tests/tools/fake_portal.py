#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A desktop portal of the tests' own on a private session bus: it answers the program's
ScreenCast and RemoteDesktop calls in the way that its one argument names, most of them badly,
as no desktop's portal would; or, for the case "streams", well, with the streams that
HORONE_FAKE_STREAMS lists ("node,x,y,width,height;...") on the PipeWire socket that
HORONE_FAKE_PIPEWIRE names. It says "ready" on standard error once it owns the portal's name,
and the name of each method as it is called. For the case "persists" it keeps grants, as
RemoteDesktop's version 2 does, and says the persist mode and restore token that each
SelectDevices asks with; its PipeWire closes at once."""

import os
import socket
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
CASE = sys.argv[1]

# Sockets handed over stay open for as long as the portal runs, as a live PipeWire's would.
kept = []
# The restore tokens that "persists" has handed out.
tokens = []


def say(text):
    print(text, file=sys.stderr, flush=True)


def properties(interface, name):
    """A property's value, or None where the portal lacks it."""
    if CASE == "no-version" and name == "version":
        return None
    if CASE == "property-types" and name == "version":
        return GLib.Variant("s", "4")
    if CASE == "no-cursor-metadata" and name == "AvailableCursorModes":
        return GLib.Variant("u", 1 | 2)
    if name == "version" and interface.endswith("RemoteDesktop"):
        # Grants are kept from version 2 on.
        return GLib.Variant("u", 2 if CASE == "persists" else 1)
    values = {"version": GLib.Variant("u", 4),
              "AvailableCursorModes": GLib.Variant("u", 1 | 2 | 4),
              "AvailableSourceTypes": GLib.Variant("u", 1),
              "AvailableDeviceTypes": GLib.Variant("u", 1 | 2)}
    return values.get(name)


def streams():
    one = (47, {"position": GLib.Variant("(ii)", (0, 0)),
                "size": GLib.Variant("(ii)", (1280, 1024))})
    if CASE == "many-streams":
        return GLib.Variant("a(ua{sv})", [one] * 10000)
    if CASE == "absurd-sizes":
        return GLib.Variant("a(ua{sv})", [
            (1, {"position": GLib.Variant("(ii)", (2**31 - 1, -2**31)),
                 "size": GLib.Variant("(ii)", (2**31 - 1, 2**31 - 1))}),
            (2, {"size": GLib.Variant("(ii)", (-1, 0))})])
    if CASE == "malformed-streams":
        return GLib.Variant("as", ["one", "two"])
    if CASE == "streams":
        listed = []
        for entry in os.environ["HORONE_FAKE_STREAMS"].split(";"):
            node, x, y, width, height = (int(n) for n in entry.split(","))
            listed.append((node, {"position": GLib.Variant("(ii)", (x, y)),
                                  "size": GLib.Variant("(ii)", (width, height))}))
        return GLib.Variant("a(ua{sv})", listed)
    return GLib.Variant("a(ua{sv})", [one])


def results(method, sender):
    """A request's Response: its code and results."""
    if method == "CreateSession":
        handle = "not a path" if CASE == "handle-not-path" else \
            f"{PATH}/session/{sender}/horone"
        return 0, {"session_handle": GLib.Variant("s", handle)}
    if method == "Start":
        if CASE in ("cancelled", "failed"):
            return (1 if CASE == "cancelled" else 2), {}
        answer = {"devices": GLib.Variant("u", 2)}
        if CASE != "no-streams":
            answer["streams"] = streams()
        if CASE == "persists":
            tokens.append(f"token{len(tokens) + 1}")
            answer["restore_token"] = GLib.Variant("s", tokens[-1])
        return 0, answer
    return 0, {}


def pipewire_remote():
    """The descriptor that OpenPipeWireRemote hands over."""
    if CASE == "remote-devnull":
        return os.open("/dev/null", os.O_RDWR)
    if CASE == "streams":
        pipewire = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        pipewire.connect(os.environ["HORONE_FAKE_PIPEWIRE"])
        return pipewire.detach()
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
    if CASE in ("remote-closes", "persists"):
        ours.close()
    else:  # a PipeWire that never answers
        kept.append(ours)
    return theirs.detach()


def reply(connection, message, body, fds=None):
    answer = message.new_method_reply()
    if body is not None:
        answer.set_body(body)
    if fds is not None:
        answer.set_unix_fd_list(fds)
    connection.send_message(answer, Gio.DBusSendMessageFlags.NONE)


def on_message(connection, message, incoming):
    if not incoming or message.get_message_type() != Gio.DBusMessageType.METHOD_CALL or \
            message.get_path() != PATH:
        return message
    method = message.get_member()
    body = message.get_body()
    say(method)
    if method == "Get":
        if CASE == "property-silent":
            return None
        value = properties(*body.unpack())
        if value is None:
            connection.send_message(message.new_method_error_literal(
                "org.freedesktop.DBus.Error.UnknownProperty", "no such property"),
                Gio.DBusSendMessageFlags.NONE)
        else:
            reply(connection, message, GLib.Variant("(v)", (value,)))
        return None
    if method == "OpenPipeWireRemote":
        fds = Gio.UnixFDList.new()
        fds.append(pipewire_remote())
        reply(connection, message, GLib.Variant("(h)", (0,)), fds)
        return None
    # A request: its handle now, its Response after.
    sender = message.get_sender()[1:].replace(".", "_")
    options = body.get_child_value(body.n_children() - 1).unpack()
    token = options.get("handle_token", "t")
    if CASE == "persists" and method == "SelectDevices":
        say(f"persist_mode {options.get('persist_mode', 0)} "
            f"restore_token {options.get('restore_token', '')}")
    path = f"{PATH}/request/{sender}/{token}"
    if CASE == "response-elsewhere":
        path = f"{PATH}/request/{sender}/elsewhere_{token}"
    reply(connection, message, GLib.Variant("(o)", (path,)))
    if CASE == "no-response" and method == "CreateSession":
        return None
    if CASE == "no-start-answer" and method == "Start":
        return None
    if CASE == "gone-at-start" and method == "Start":
        # Its dialog open, the portal dies, as a crashing one would.
        GLib.timeout_add(1000, lambda: os._exit(1))
        return None
    code, answer = results(method, sender)
    if CASE == "response-signature" and method == "CreateSession":
        signal = GLib.Variant("(s)", ("no code",))
    else:
        signal = GLib.Variant("(ua{sv})", (code, answer))
    # A moment later, as a portal that asks its backend first.
    GLib.timeout_add(100, lambda: connection.emit_signal(
        message.get_sender(), path, "org.freedesktop.portal.Request", "Response", signal) and False)
    return None


def main():
    connection = Gio.DBusConnection.new_for_address_sync(
        os.environ["DBUS_SESSION_BUS_ADDRESS"],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    connection.add_filter(on_message)
    owner = connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                 "org.freedesktop.DBus", "RequestName",
                                 GLib.Variant("(su)", (NAME, 4)), None,
                                 Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
    # Ready only as the portal's one owner: another in its place would answer for it.
    if owner != 1:
        say(f"the portal's name is taken ({owner})")
        sys.exit(1)
    say("ready")
    loop = GLib.MainLoop()
    # Gone with its bus, as a portal is.
    connection.connect("closed", lambda *ignored: loop.quit())
    loop.run()


main()
