#!/usr/bin/env bash
# FreeType for Windows, static, from Debian's source package:
#   tools/deps/freetype-windows.sh [toolchain file]
# prints the install prefix. Nothing optional is linked in: no zlib, bzip2,
# PNG, HarfBuzz or Brotli (the saver reads plain TrueType files).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/windows-library.sh" freetype "${1:-$here/../../cmake/mingw-i686.cmake}" \
    -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
    -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE
