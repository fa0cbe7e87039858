#!/usr/bin/env bash
# Installs what Sorvane, its tests and its package need from Debian's packages
# (tools/packages.txt and tools/test-packages.txt), builds Allegro from Debian's
# source with our patches (tools/deps), and builds Sorvane with its tests and
# benchmarks into build/, or into the directory named with the CMake options
# given (which come last, so they can turn the tests off). Safe to run again.
#   tools/setup.sh [BUILD_DIRECTORY [CMAKE_OPTION...]]
set -euo pipefail
cd "$(dirname "$0")/.."
build_directory=${1:-build}
shift $(($# > 0 ? 1 : 0))

mapfile -t packages < <(cat tools/packages.txt tools/test-packages.txt | grep -v '^#' | sed '/^$/d')
tools/install-packages.sh "${packages[@]}"

# Allegro, built once from Debian's source with our patches (cached).
allegro_prefix=$(tools/deps/allegro-linux.sh)
# The tests and benchmarks are named on: a build directory that tools/run.sh
# made for the saver alone gets them now.
cmake -S . -B "$build_directory" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVANE_WERROR=ON \
    -DSORVANE_TESTS=ON -DSORVANE_BENCH=ON -DSORVANE_ALLEGRO_PREFIX="$allegro_prefix" "$@" >/dev/null
cmake --build "$build_directory" -j"$(nproc)"
