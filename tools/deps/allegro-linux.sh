#!/usr/bin/env bash
# Builds Allegro 4.4 for Linux from Debian's source package with our patches
# (tools/deps/patches/allegro4.4) as a static library, and prints its install
# prefix:
#   tools/deps/allegro-linux.sh
# The build is cached, keyed by the package's version, the patches, the
# compiler and this script; a second run with nothing changed reuses it.
# Drivers that Debian builds as plug-ins (DGA2) are built in; examples,
# tools, tests, docs, add-ons and sound back-ends are left out.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${SORVANE_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sorvane-deps}
compiler=${CC:-cc}
mkdir -p "$cache/builds" "$cache/work"

# The work tree is private to this run, so that parallel runs do not meet.
work=$(mktemp -d "$cache/work/allegro-linux.XXXXXX")
trap 'rm -rf "$work"' EXIT
{ read -r tree; read -r source_key; } < <("$here/patched-source.sh" allegro4.4 "$here/patches/allegro4.4" "$work")

compiler_key=$("$compiler" -dumpmachine)-$("$compiler" -dumpfullversion)
script_key=$(sha256sum "$0" | cut -c1-8)
prefix=$cache/builds/${source_key}_${compiler_key}_${script_key}
if [ -f "$prefix/lib/liballeg.a" ]; then
    echo "$prefix"
    exit 0
fi

echo "Building Allegro from $source_key ($compiler_key)" >&2
cmake -S "$tree" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER="$compiler" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    -DSHARED=OFF -DWANT_MODULES=OFF \
    -DWANT_EXAMPLES=OFF -DWANT_TOOLS=OFF -DWANT_TESTS=OFF -DWANT_DOCS=OFF \
    -DWANT_ALLEGROGL=OFF -DWANT_LOADPNG=OFF -DWANT_LOGG=OFF -DWANT_JPGALLEG=OFF \
    -DWANT_OSS=OFF -DWANT_ALSA=OFF -DWANT_JACK=OFF -DWANT_SGIAUDIO=OFF >&2
cmake --build "$work/build" -j"${SORVANE_DEPS_JOBS:-$(nproc)}" >&2
DESTDIR=$work/stage cmake --install "$work/build" >&2

# The drivers the full-screen saver tries first must be in the library.
nm "$work/stage$prefix/lib/liballeg.a" 2>/dev/null | grep -q ' [DR] gfx_xdga2_soft$' || {
    echo "allegro-linux: the DGA2 drivers are missing from the build (is libxxf86dga-dev installed?)" >&2
    exit 1
}

# Moved into place whole, so that a run that stops half-way leaves no cache;
# when a parallel run got there first, its copy is as good.
mv -T "$work/stage$prefix" "$prefix" 2>/dev/null || [ -f "$prefix/lib/liballeg.a" ]
echo "$prefix"
