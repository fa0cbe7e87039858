#!/usr/bin/env bash
# Allegro 4.4 for Windows, static, from Debian's source package with our
# patches (tools/deps/patches/allegro4.4/):
#   tools/deps/allegro-windows.sh [toolchain file]
# prints the install prefix. Only the library: no shared library, add-ons,
# examples, tools, docs or tests.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/windows-library.sh" allegro4.4 "${1:-$here/../../cmake/mingw-i686.cmake}" \
    -DSHARED=OFF -DWANT_EXAMPLES=OFF -DWANT_TOOLS=OFF -DWANT_TESTS=OFF -DWANT_DOCS=OFF \
    -DWANT_ALLEGROGL=OFF -DWANT_LOADPNG=OFF -DWANT_LOGG=OFF -DWANT_JPGALLEG=OFF
