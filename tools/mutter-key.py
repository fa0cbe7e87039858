#!/usr/bin/env python3
"""Types one key through GNOME's compositor's own seat, as a keyboard would:
a remote-desktop session over D-Bus (org.gnome.Mutter.RemoteDesktop), the key
pressed and released. The bus is DBUS_SESSION_BUS_ADDRESS; the session lasts
as long as this connection, so all of it is one process. Exit code 0 when
every call was answered without an error.

    tools/mutter-key.py KEYSYM [SECONDS]    (0x61 is "a"), as the compositor's user

The session's keyboard is there only while the session lasts; a Shift makes
it SECONDS (default 1) after the start, and the key follows SECONDS later.
"""
import os
import re
import socket
import struct
import sys
import time

DESTINATION = 'org.gnome.Mutter.RemoteDesktop'
SESSION = DESTINATION + '.Session'
METHOD_RETURN = 2
SHIFT = 0xffe1


def padded(data, alignment):
    return data + b'\0' * ((-len(data)) % alignment)


def header_field(code, signature, value):
    field = struct.pack('<BB', code, 1) + signature.encode() + b'\0'
    if signature == 'g':
        return field + struct.pack('<B', len(value)) + value.encode() + b'\0'
    return padded(field, 4) + struct.pack('<I', len(value)) + value.encode() + b'\0'


class Bus:
    def __init__(self, address):
        where = re.search(r'unix:(path|abstract)=([^,;]+)', address)
        self.sock = socket.socket(socket.AF_UNIX)
        self.sock.connect(where.group(2) if where.group(1) == 'path' else '\0' + where.group(2))
        self.sock.sendall(b'\0AUTH EXTERNAL ' + str(os.getuid()).encode().hex().encode() + b'\r\n')
        if not self.sock.recv(4096).startswith(b'OK'):
            raise OSError('the bus refused us')
        self.sock.sendall(b'BEGIN\r\n')
        self.serial = 0
        self.call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'Hello')

    def call(self, destination, path, interface, member, signature='', body=b''):
        """Sends a call and returns its reply's bytes (signals dropped)."""
        self.serial += 1
        fields = b''
        wanted = [(1, 'o', path), (2, 's', interface), (3, 's', member), (6, 's', destination)]
        if signature:
            wanted.append((8, 'g', signature))
        for field in wanted:
            fields = padded(fields, 8) + header_field(*field)
        start = b'l\x01\x00\x01' + struct.pack('<III', len(body), self.serial, len(fields))
        self.sock.sendall(padded(start + fields, 8) + body)
        return self.reply_to(self.serial)

    def reply_to(self, serial):
        deadline = time.monotonic() + 5
        data = b''
        while time.monotonic() < deadline:
            while len(data) >= 16:
                body_length, _, fields_length = struct.unpack_from('<III', data, 4)
                length = len(padded(b'\0' * (16 + fields_length), 8)) + body_length
                if len(data) < length:
                    break
                message, data = data[:length], data[length:]
                if message[1] != 4 and re.search(rb'\x05\x01u\x00' + struct.pack('<I', serial), message):
                    if message[1] != METHOD_RETURN:
                        raise OSError('call %d failed: %r' % (serial, message))
                    return message
            self.sock.settimeout(max(0.01, deadline - time.monotonic()))
            data += self.sock.recv(65536)
        raise OSError('no reply to call %d' % serial)


def main():
    keysym = int(sys.argv[1], 0)
    bus = Bus(os.environ['DBUS_SESSION_BUS_ADDRESS'])
    reply = bus.call(DESTINATION, '/org/gnome/Mutter/RemoteDesktop', DESTINATION, 'CreateSession')
    session = re.search(rb'/org/gnome/Mutter/RemoteDesktop/Session/\w+', reply).group().decode()
    bus.call(DESTINATION, session, SESSION, 'Start')
    # The session's keyboard is made at its first key, and XWayland takes its
    # keymap just then: a key typed at that moment is lost. A Shift, which
    # types nothing, makes it; an X client hears a key held a moment.
    for keysym_now in (SHIFT, keysym):
        time.sleep(float(sys.argv[2]) if len(sys.argv) > 2 else 1)
        for pressed in (1, 0):
            bus.call(DESTINATION, session, SESSION, 'NotifyKeyboardKeysym', 'ub',
                     struct.pack('<II', keysym_now, pressed))
            time.sleep(0.5)
    bus.call(DESTINATION, session, SESSION, 'Stop')


if __name__ == '__main__':
    main()
