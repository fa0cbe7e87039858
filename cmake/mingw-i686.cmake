# Cross-compiles for 32-bit Windows with Debian's MinGW-w64 (the posix thread
# variant: the C++20 atomic waits in shell/ need its threads).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake ...
set(SORVANE_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
