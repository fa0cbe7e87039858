#!/usr/bin/env python3
"""Writes a picture of one of KDE's compositor's outputs, as the compositor
draws it, to standard output as a binary PPM: its screenshot D-Bus interface
(org.kde.KWin.ScreenShot2) writes the raw pixels into a pipe of ours. The bus
is DBUS_SESSION_BUS_ADDRESS; the compositor serves only a caller it trusts,
or any caller when it runs with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1.

    tools/kwin-screenshot.py OUTPUT > picture.ppm    (OUTPUT as Virtual-0, the virtual backend's first)

Exit code 0 with a picture, 1 with the reason on standard error.
"""
import os
import sys

import dbus

# QImage formats the compositor may answer with: 32 bits a pixel, blue first
# in memory on a little-endian machine, the alpha byte (if any) ignored, as
# an output's picture is opaque.
BLUE_FIRST_FORMATS = {4, 5, 6}  # RGB32, ARGB32, ARGB32_Premultiplied


def read_all(descriptor):
    chunks = []
    while True:
        chunk = os.read(descriptor, 1 << 20)
        if not chunk:
            return b''.join(chunks)
        chunks.append(chunk)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    screenshot = dbus.Interface(dbus.SessionBus().get_object('org.kde.KWin', '/org/kde/KWin/ScreenShot2'),
                                'org.kde.KWin.ScreenShot2')
    readable, writable = os.pipe()
    try:
        # The pixels, more than a pipe holds, follow the reply: they are read
        # once it has come.
        results = screenshot.CaptureScreen(sys.argv[1], {'native-resolution': True}, dbus.types.UnixFd(writable))
    except dbus.exceptions.DBusException as error:
        sys.exit('kwin-screenshot: %s' % error.get_dbus_message())
    finally:
        os.close(writable)
    data = read_all(readable)
    os.close(readable)
    width, height, stride = int(results['width']), int(results['height']), int(results['stride'])
    if results.get('type') != 'raw' or int(results['format']) not in BLUE_FIRST_FORMATS:
        sys.exit('kwin-screenshot: a picture in a form not known here: %r' % dict(results))
    if len(data) < stride * height:
        sys.exit('kwin-screenshot: %d bytes for %dx%d' % (len(data), width, height))
    picture = bytearray(width * height * 3)
    for y in range(height):
        row = data[y * stride:y * stride + width * 4]
        start = y * width * 3
        picture[start:start + width * 3:3] = row[2::4]
        picture[start + 1:start + width * 3:3] = row[1::4]
        picture[start + 2:start + width * 3:3] = row[0::4]
    sys.stdout.buffer.write(b'P6\n%d %d\n255\n' % (width, height) + picture)


if __name__ == '__main__':
    main()
