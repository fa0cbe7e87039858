#!/usr/bin/env bash
# Builds a Debian source package, patched, as a static Windows library with
# one of our MinGW toolchain files, and caches the installed result:
#   tools/deps/windows-library.sh <package> <toolchain file> <cmake option...>
# prints the install prefix. The cache key is the package's version, our
# patches (from tools/deps/patched-source.sh), the toolchain file, the
# compiler's version and the options; a fresh machine builds it again.
set -euo pipefail

package=$1
toolchain=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2
here=$(cd "$(dirname "$0")" && pwd)
cache=${SORVANE_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sorvane-deps}
triplet=$(sed -n 's/^set(SORVANE_MINGW_TRIPLET \([^)]*\))/\1/p' "$toolchain")
compiler_version=$("$triplet-gcc-posix" --version | head -n1)

work=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-$package-XXXXXX")
trap 'rm -rf "$work"' EXIT
{ read -r tree; read -r key; } < <("$here/patched-source.sh" "$package" "$here/patches/$package" "$work")
build_hash=$(cat "$toolchain" "$(dirname "$toolchain")/mingw-common.cmake" 2>/dev/null |
    { cat; echo "$compiler_version"; printf '%s\n' "$@"; } | sha256sum | cut -c1-12)
prefix=$cache/windows/$triplet/${key}_$build_hash

if [ ! -f "$prefix/.built" ]; then
    echo "Building $package for $triplet (once per machine)..." >&2
    rm -rf "$prefix"
    cmake -S "$tree" -B "$work/build" -G "Unix Makefiles" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$work/configure.log" 2>&1 ||
        { cat "$work/configure.log" >&2; exit 1; }
    cmake --build "$work/build" -j"${SORVANE_JOBS:-2}" >"$work/build.log" 2>&1 ||
        { tail -n 40 "$work/build.log" >&2; exit 1; }
    cmake --install "$work/build" >/dev/null
    touch "$prefix/.built"
fi
echo "$prefix"
