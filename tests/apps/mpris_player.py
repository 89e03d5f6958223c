#!/usr/bin/python3
"""A media player on the session bus that speaks MPRIS (org.mpris.MediaPlayer2), for tests.

Usage: mpris_player.py NAME LOG [--deny]
Owns org.mpris.MediaPlayer2.NAME, appends each player method it is called with to LOG, and
prints "ready" once the name is owned. OpenUri takes the file's name as the title. With --deny
every player method is refused with org.freedesktop.DBus.Error.AccessDenied, as a sandboxed or
policy-bound player refuses it.
"""
import os
import sys
import urllib.parse

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

ROOT = "org.mpris.MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"
PROPS = "org.freedesktop.DBus.Properties"


class Denied(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.DBus.Error.AccessDenied"


class Player(dbus.service.Object):
    def __init__(self, bus, log, deny):
        super().__init__(bus, "/org/mpris/MediaPlayer2")
        self.log = log
        self.deny = deny
        self.status = "Stopped"
        self.title = "Giant Steps"
        self.artist = ["John Coltrane"]

    def note(self, text):
        with open(self.log, "a", encoding="utf-8") as f:
            f.write(text + "\n")
        if self.deny:
            raise Denied("Rejected send message")

    def metadata(self):
        return dbus.Dictionary({
            "mpris:trackid": dbus.ObjectPath("/org/mivel/track/1"),
            "xesam:title": dbus.String(self.title),
            "xesam:artist": dbus.Array(self.artist, signature="s"),
        }, signature="sv")

    def set_status(self, status):
        self.status = status
        self.PropertiesChanged(PLAYER, {"PlaybackStatus": status, "Metadata": self.metadata()}, [])

    @dbus.service.method(PLAYER)
    def Play(self):
        self.note("Play")
        self.set_status("Playing")

    @dbus.service.method(PLAYER)
    def Pause(self):
        self.note("Pause")
        self.set_status("Paused")

    @dbus.service.method(PLAYER)
    def PlayPause(self):
        self.note("PlayPause")
        self.set_status("Paused" if self.status == "Playing" else "Playing")

    @dbus.service.method(PLAYER)
    def Stop(self):
        self.note("Stop")
        self.set_status("Stopped")

    @dbus.service.method(PLAYER)
    def Next(self):
        self.note("Next")
        self.title = "Naima"
        self.set_status("Playing")

    @dbus.service.method(PLAYER)
    def Previous(self):
        self.note("Previous")
        self.title = "Cousin Mary"
        self.set_status("Playing")

    @dbus.service.method(PLAYER, in_signature="s")
    def OpenUri(self, uri):
        self.note("OpenUri " + uri)
        self.title = urllib.parse.unquote(os.path.basename(uri))
        self.artist = []
        self.set_status("Playing")

    @dbus.service.method(ROOT)
    def Raise(self):
        pass

    @dbus.service.method(ROOT)
    def Quit(self):
        pass

    def all(self, interface):
        if interface == ROOT:
            return {"Identity": "Mivel Test Player", "CanQuit": False, "CanRaise": False, "HasTrackList": False,
                    "SupportedUriSchemes": dbus.Array(["file"], signature="s"),
                    "SupportedMimeTypes": dbus.Array(["audio/flac"], signature="s")}
        if interface == PLAYER:
            return {"PlaybackStatus": self.status, "Metadata": self.metadata(), "CanPlay": True, "CanPause": True,
                    "CanGoNext": True, "CanGoPrevious": True, "CanControl": True, "CanSeek": False,
                    "Volume": 1.0, "Rate": 1.0, "MinimumRate": 1.0, "MaximumRate": 1.0,
                    "Position": dbus.Int64(0), "LoopStatus": "None", "Shuffle": False}
        raise dbus.exceptions.DBusException("No such interface " + interface,
                                            name="org.freedesktop.DBus.Error.UnknownInterface")

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.all(interface)[name]

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.all(interface)

    @dbus.service.method(PROPS, in_signature="ssv")
    def Set(self, interface, name, value):
        pass

    @dbus.service.signal(PROPS, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass


def main():
    name, log = sys.argv[1], sys.argv[2]
    deny = "--deny" in sys.argv[3:]
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    keep = dbus.service.BusName(ROOT + "." + name, bus)
    player = Player(bus, log, deny)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del keep, player


if __name__ == "__main__":
    main()
