#!/usr/bin/env python3
"""GNOME's session manager as far as the idle saver's tests need it: the name
org.gnome.SessionManager on a session bus, with its InhibitedActions property at 8 (an
"idle" inhibitor, as a video player holds one) until a line "release" comes on standard
input, which sets it to 0 and says so (PropertiesChanged). Prints "ready" once it serves,
"released" after the release; ends when standard input closes.
Usage: gnome_session_inhibitor.py BUS_ADDRESS (as DBUS_SESSION_BUS_ADDRESS reads; run it
as the bus's own user, with the system's Python and its GObject bindings).
"""
import sys

from gi.repository import Gio, GLib

SERVICE = "org.gnome.SessionManager"
PATH = "/org/gnome/SessionManager"
INTERFACE = """<node><interface name="org.gnome.SessionManager">
  <property name="InhibitedActions" type="u" access="read"/>
</interface></node>"""
INHIBIT_IDLE = 8


def main(address):
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    state = {"actions": INHIBIT_IDLE}
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
    bus.register_object(PATH, info, None, lambda *args: GLib.Variant("u", state["actions"]), None)
    bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                  GLib.Variant("(su)", (SERVICE, 4)), None, Gio.DBusCallFlags.NONE, -1, None)
    print("ready", flush=True)
    loop = GLib.MainLoop()

    def on_input(channel, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        if line.strip() == "release":
            state["actions"] = 0
            bus.emit_signal(None, PATH, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                            GLib.Variant("(sa{sv}as)", (SERVICE, {"InhibitedActions": GLib.Variant("u", 0)}, [])))
            bus.flush_sync(None)
            print("released", flush=True)
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(0), GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP,
                      on_input)
    loop.run()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
