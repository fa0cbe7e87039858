#!/usr/bin/env bash
# Installs what Sorvane needs from Debian's packages (see tools/packages.txt),
# builds Allegro from Debian's source with our patches (tools/deps), and builds
# Sorvane into build/, or into the directory named with the CMake options
# given. Safe to run again.
#   tools/setup.sh [BUILD_DIRECTORY [CMAKE_OPTION...]]
set -euo pipefail
cd "$(dirname "$0")/.."
build_directory=${1:-build}
shift $(($# > 0 ? 1 : 0))

mapfile -t packages < <(grep -v '^#' tools/packages.txt | sed '/^$/d')
tools/install-packages.sh "${packages[@]}"

# Allegro, built once from Debian's source with our patches (cached).
allegro_prefix=$(tools/deps/allegro-linux.sh)
cmake -S . -B "$build_directory" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVANE_WERROR=ON \
    -DSORVANE_ALLEGRO_PREFIX="$allegro_prefix" "$@" >/dev/null
cmake --build "$build_directory" -j"$(nproc)"
