# What the MinGW-w64 toolchain files share; SORVANE_MINGW_TRIPLET names the
# target. Libraries and headers come only from the MinGW root and from the
# prefixes given in CMAKE_PREFIX_PATH (our own builds of Allegro and FreeType).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${SORVANE_MINGW_TRIPLET})

set(CMAKE_C_COMPILER ${SORVANE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SORVANE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${SORVANE_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${SORVANE_MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${SORVANE_MINGW_TRIPLET}-ranlib CACHE FILEPATH "")

# Prefixes named in CMAKE_PREFIX_PATH are roots too, so that they are
# searched as they are rather than under the MinGW root.
set(CMAKE_FIND_ROOT_PATH /usr/${SORVANE_MINGW_TRIPLET} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
