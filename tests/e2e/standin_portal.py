#!/usr/bin/python3
"""A stand-in desktop file chooser on the session bus, for the end-to-end runs: it owns
org.freedesktop.portal.Desktop and answers FileChooser.OpenFile on the Request object the caller
named with its handle_token, as the real portal does, with the files (or the folder, for a
"directory" request) listed (one path a line) in
the file named by ANSWER_FILE at the time of the call; an empty or missing file answers
"cancelled" (response 1). SaveFile answers the same way with the first path listed (a file that
needn't exist yet). Every call's method, title, options and parent window are appended to
LOG_FILE, one JSON line each.

Usage: standin_portal.py ANSWER_FILE LOG_FILE"""
import json
import pathlib
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SERVICE = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"


class Request(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, response, results):
        pass


class FileChooser(dbus.service.Object):
    def __init__(self, bus, answers, log):
        super().__init__(bus, PATH)
        self.bus = bus
        self.answers = answers
        self.log = log
        self.requests = []

    @dbus.service.method("org.freedesktop.portal.FileChooser", in_signature="ssa{sv}", out_signature="o",
                         sender_keyword="sender")
    def OpenFile(self, parent, title, options, sender=None):
        return self.answer("OpenFile", parent, title, options, sender)

    @dbus.service.method("org.freedesktop.portal.FileChooser", in_signature="ssa{sv}", out_signature="o",
                         sender_keyword="sender")
    def SaveFile(self, parent, title, options, sender=None):
        return self.answer("SaveFile", parent, title, options, sender)

    def answer(self, method, parent, title, options, sender):
        token = str(options.get("handle_token", "t"))
        path = "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)
        filters = [[str(f[0]), [[int(p[0]), str(p[1])] for p in f[1]]] for f in options.get("filters", [])]
        folder = bytes(options.get("current_folder", b"")).rstrip(b"\0").decode("utf-8", "replace")
        with open(self.log, "a") as f:
            f.write(json.dumps({"method": method, "parent": str(parent), "title": str(title),
                                "multiple": bool(options.get("multiple", False)),
                                "directory": bool(options.get("directory", False)),
                                "accept_label": str(options.get("accept_label", "")), "filters": filters,
                                "current_name": str(options.get("current_name", "")),
                                "current_folder": folder}) + "\n")
        request = Request(self.bus, path)
        self.requests.append(request)
        try:
            chosen = [line for line in pathlib.Path(self.answers).read_text().splitlines() if line.strip()]
        except OSError:
            chosen = []
        if method == "SaveFile":
            chosen = chosen[:1]

        def respond():
            if chosen:
                uris = dbus.Array([pathlib.Path(p).as_uri() for p in chosen], signature="s")
                request.Response(dbus.UInt32(0), dbus.Dictionary({"uris": uris}, signature="sv"))
            else:
                request.Response(dbus.UInt32(1), dbus.Dictionary({}, signature="sv"))
            return False

        # The dialog takes a moment, as a person does.
        GLib.timeout_add(300, respond)
        return dbus.ObjectPath(path)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(SERVICE, bus)  # noqa: F841 (held for the life of the process)
    FileChooser(bus, sys.argv[1], sys.argv[2])
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
