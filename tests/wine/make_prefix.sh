#!/usr/bin/env bash
# Makes the Wine prefix that the Wine tests of one run share: each test copies
# it, so that every test has its own wineserver, named objects and Windows
# directory. Made afresh for each run, after Wine is installed; the rain font
# goes where the saver looks for it, mrs2.ttf in the Windows directory.
# ARCH is win64 (64-bit Windows, which runs 32-bit programs too; the default)
# or win32 (32-bit Windows only).
#   make_prefix.sh WINE_LOADER PREFIX FONT [ARCH]
set -euo pipefail
loader=$1
prefix=$2
font=$3
arch=${4:-win64}

export WINELOADER="$loader" WINEPREFIX="$prefix" WINEARCH="$arch" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINDIR DISPLAY
if [ -d "$prefix" ]; then
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$prefix"
fi
mkdir -p "$(dirname "$prefix")"
"$loader" wineboot --init >/dev/null 2>&1
wineserver -w
cp "$font" "$prefix/drive_c/windows/mrs2.ttf"
test -f "$prefix/system.reg"
echo "Wine prefix ready: $prefix ($arch, $(du -sh "$prefix" | cut -f1), made in ${SECONDS} s)"
