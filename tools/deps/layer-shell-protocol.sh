#!/usr/bin/env bash
# Prints the path of wlr-layer-shell-unstable-v1.xml, the layer-shell protocol
# the Wayland run is built against:
#   tools/deps/layer-shell-protocol.sh
# No Debian binary package installs it; Debian's wlroots source package
# carries it (protocol/), so it is taken from there, through the same checked
# and cached route as Allegro's source (debian-source.sh). The source packages
# of sway and swaybg carry it too, but their original tarballs are missing
# from the mirror (404).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${SORVANE_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sorvane-deps}
tree=$("$here/debian-source.sh" wlroots "$cache/sources/wlroots")
protocol=$tree/protocol/wlr-layer-shell-unstable-v1.xml
[ -f "$protocol" ] || {
    echo "layer-shell-protocol: $protocol is missing from wlroots's source" >&2
    exit 1
}
echo "$protocol"
