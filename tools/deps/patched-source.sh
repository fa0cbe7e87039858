#!/usr/bin/env bash
# A Debian source package's original source with our patches applied, in a
# fresh tree:
#   tools/deps/patched-source.sh <package> <patch directory> <work directory>
# prints two lines: the patched tree's path, and a key naming the package's
# version and the patches (for caching what is built from the tree). The
# patches (*.patch, applied in name order with patch -p1) each say at their
# head why they exist.
set -euo pipefail

package=$1
# A package with no patches of ours may have no patch directory (git keeps
# no empty directories).
patches=""
[ ! -d "$2" ] || patches=$(cd "$2" && pwd)
work=$3
here=$(cd "$(dirname "$0")" && pwd)
cache=${SORVANE_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sorvane-deps}

pristine=$("$here/debian-source.sh" "$package" "$cache/sources/$package")
version=$(sed -n 's/^Version: //p' "$cache/sources/$package"/*.dsc | head -n1)
shopt -s nullglob
patch_files=("$patches"/*.patch)
patch_hash=$(cat /dev/null "${patch_files[@]}" | sha256sum | cut -c1-12)

mkdir -p "$work"
tree=$work/$package
rm -rf "$tree"
cp -a "$pristine" "$tree"
for file in "${patch_files[@]}"; do
    patch -s -p1 -d "$tree" <"$file" >&2
done
echo "$tree"
echo "${package}_${version//:/-}_${patch_hash}"
