#!/usr/bin/env bash
# Prints the path of one of wlroots's protocol files, which no Debian binary
# package installs (the Wayland run is built against
# wlr-layer-shell-unstable-v1, the tests' virtual pointer against
# wlr-virtual-pointer-unstable-v1):
#   tools/deps/wlroots-protocol.sh <name>     e.g. wlr-virtual-pointer-unstable-v1
# Taken from Debian's wlroots source package, through the same checked and
# cached route as Allegro's source (debian-source.sh).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${SORVANE_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sorvane-deps}
tree=$("$here/debian-source.sh" wlroots "$cache/sources/wlroots")
protocol=$tree/protocol/$1.xml
[ -f "$protocol" ] || {
    echo "wlroots-protocol: $protocol is missing from wlroots's source" >&2
    exit 1
}
echo "$protocol"
