#!/usr/bin/env bash
# Installs what Sorvane needs from Debian's packages (see tools/packages.txt),
# builds Allegro from Debian's source with our patches (tools/deps), and builds
# Sorvane into build/. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t packages < <(grep -v '^#' tools/packages.txt | sed '/^$/d')
tools/install-packages.sh "${packages[@]}"

# Allegro, built once from Debian's source with our patches (cached).
allegro_prefix=$(tools/deps/allegro-linux.sh)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVANE_WERROR=ON \
    -DSORVANE_ALLEGRO_PREFIX="$allegro_prefix" >/dev/null
cmake --build build -j"$(nproc)"
