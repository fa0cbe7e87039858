# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads).
# Used only where 32-bit programs cannot run, to test the same sources under a
# 64-bit Wine; the saver itself is the 32-bit build.
set(SORVANE_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
