"""python3-dbusmock template: the part of the Avahi daemon's D-Bus interface that service
discovery uses (org.freedesktop.Avahi.Server's ServiceBrowserNew and ServiceResolverNew, the
browser's ItemNew and ItemRemove, the resolver's Found and Failure, Free on both).

Like the real daemon, a new object's first signals are sent before the method's reply, so a
client that listens only once it knows the object's path misses them. The test describes the
network through org.freedesktop.DBus.Mock:
  AddService(name, type, flags, protocol, address_v4, address_v6, port, delay_ms)
    a service seen on interface 2; an empty address is one the host doesn't have; resolving
    answers after delay_ms (a negative delay never answers)
  RemoveService(name, type, protocol)
    the service withdrawn over that protocol: every live browser of its type hears ItemRemove
  Freed() -> the paths of every object a client freed
"""
import dbus
from gi.repository import GLib

BUS_NAME = 'org.freedesktop.Avahi'
MAIN_OBJ = '/'
MAIN_IFACE = 'org.freedesktop.Avahi.Server'
SYSTEM_BUS = False
MOCK_IFACE = 'org.freedesktop.DBus.Mock'
BROWSER_IFACE = 'org.freedesktop.Avahi.ServiceBrowser'
RESOLVER_IFACE = 'org.freedesktop.Avahi.ServiceResolver'

PROTO_INET = 0
PROTO_INET6 = 1


def load(mock, parameters):
    mock.services = []
    mock.browsers = []
    mock.freed = []
    mock.counter = [0]

    def next_path(kind):
        mock.counter[0] += 1
        return '/Client1/%s%d' % (kind, mock.counter[0])

    def free(obj):
        mock.freed.append(obj.path)

    def browser_new(interface, protocol, stype, domain, flags):
        path = next_path('ServiceBrowser')
        mock.AddObject(path, BROWSER_IFACE, {}, [
            ('Free', '', '', free),
            ('Start', '', '', ''),
        ])
        browser = mock.objects_by_path(path)
        mock.browsers.append((path, stype, protocol))
        for (name, kind, item_flags, item_protocol, _v4, _v6, _port, _delay) in mock.services:
            if kind != stype:
                continue
            if protocol not in (-1, item_protocol):
                continue
            browser.EmitSignal(BROWSER_IFACE, 'ItemNew', 'iisssu',
                               [dbus.Int32(2), dbus.Int32(item_protocol), name, kind, 'local', dbus.UInt32(item_flags)])
        browser.EmitSignal(BROWSER_IFACE, 'AllForNow', '', [])
        return dbus.ObjectPath(path)

    def resolver_new(interface, protocol, name, stype, domain, aprotocol, flags):
        path = next_path('ServiceResolver')
        mock.AddObject(path, RESOLVER_IFACE, {}, [
            ('Free', '', '', free),
            ('Start', '', '', ''),
        ])
        resolver = mock.objects_by_path(path)
        match = [s for s in mock.services if s[0] == name and s[1] == stype]
        if not match:
            resolver.EmitSignal(RESOLVER_IFACE, 'Failure', 's', ['Timeout reached'])
            return dbus.ObjectPath(path)
        (_name, _kind, _flags, _proto, v4, v6, port, delay) = match[0]
        if aprotocol == PROTO_INET:
            address, family = v4, PROTO_INET
        elif aprotocol == PROTO_INET6:
            address, family = v6, PROTO_INET6
        else:
            address, family = (v6, PROTO_INET6) if v6 else (v4, PROTO_INET)
        if delay < 0:
            return dbus.ObjectPath(path)

        def answer():
            if not address:
                resolver.EmitSignal(RESOLVER_IFACE, 'Failure', 's', ['Timeout reached'])
                return False
            txt = dbus.Array([dbus.ByteArray(b'md=Hue Bridge'), dbus.ByteArray(b'id=001788')], signature='ay')
            resolver.EmitSignal(RESOLVER_IFACE, 'Found', 'iissssisqaayu',
                                [dbus.Int32(2), dbus.Int32(protocol), name, stype, 'local', name.replace(' ', '-') + '.local',
                                 dbus.Int32(family), address, dbus.UInt16(port), txt, dbus.UInt32(0)])
            return False

        if delay == 0:
            answer()
        else:
            GLib.timeout_add(delay, answer)
        return dbus.ObjectPath(path)

    def objects_by_path(path):
        import dbusmock
        return dbusmock.get_object(path)

    mock.objects_by_path = objects_by_path

    def add_service(_obj, *args):
        mock.services.append(tuple(args))

    def remove_service(_obj, name, stype, protocol):
        gone = [s for s in mock.services if s[0] == name and s[1] == stype and s[3] == protocol]
        for s in gone:
            mock.services.remove(s)
            for (path, kind, browse_protocol) in mock.browsers:
                if kind != stype or path in mock.freed or browse_protocol not in (-1, protocol):
                    continue
                mock.objects_by_path(path).EmitSignal(
                    BROWSER_IFACE, 'ItemRemove', 'iisssu',
                    [dbus.Int32(2), dbus.Int32(protocol), name, stype, 'local', dbus.UInt32(s[2])])

    mock.AddMethods(MAIN_IFACE, [
        ('ServiceBrowserNew', 'iissu', 'o', lambda _obj, *a: browser_new(*a)),
        ('ServiceResolverNew', 'iisssiu', 'o', lambda _obj, *a: resolver_new(*a)),
        ('GetHostName', '', 's', 'ret = "laptop"'),
    ])
    mock.AddMethods(MOCK_IFACE, [
        ('AddService', 'ssuissqi', '', add_service),
        ('RemoveService', 'ssi', '', remove_service),
        ('Freed', '', 'as', lambda _obj: dbus.Array(mock.freed, signature='s')),
    ])
