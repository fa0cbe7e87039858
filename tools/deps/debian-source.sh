#!/usr/bin/env bash
# Fetches a Debian source package's original source and unpacks it:
#   tools/deps/debian-source.sh <package> <directory>
# prints the unpacked source tree's path. The machine's apt configuration is
# left alone: a private sources list (the machine's Debian entries as deb-src)
# and private lists live in the dependency cache. Debian's own packaging
# patches are not applied (some .debian.tar files are missing from the
# mirrors); the original tarball is checked against the .dsc's SHA-256.
set -euo pipefail

package=$1
destination=$2
cache=${SORVANE_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sorvane-deps}
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$destination"

# deb-src lines with the same mirrors, suites and keys as the machine's deb entries.
sources=$apt_dir/sources.list
{
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -e "$file" ] || continue
        awk '
            function flush() {
                if (types ~ /deb/ && uris != "")
                    for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++)
                        printf "deb-src %s%s %s %s\n", (keys != "" ? "[signed-by=" keys "] " : ""), uri[u], suite[s], components
                types = uris = keys = components = ""; nu = ns = 0
            }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            /^Types:/ { types = $0 }
            /^URIs:/ { uris = $0; nu = split(substr($0, 6), uri, " ") }
            /^Suites:/ { ns = split(substr($0, 8), suite, " ") }
            /^Components:/ { components = substr($0, 12) }
            /^Signed-By:/ { keys = substr($0, 11); gsub(/^[ \t]+/, "", keys) }
            END { flush() }' "$file"
    done
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^[ \t]*deb[ \t]/deb-src /p' /etc/apt/sources.list
    fi
} | sort -u >"$sources.new"
mv "$sources.new" "$sources"

apt_options=(
    -o "Dir::Etc::SourceList=$sources"
    -o "Dir::Etc::SourceParts=-"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=$(id -un)"
    -o "Debug::NoLocking=1"
)
# The lists are fetched once a day at most.
stamp=$apt_dir/lists/.updated
if [ -z "$(find "$stamp" -mmin -1440 2>/dev/null)" ]; then
    apt-get "${apt_options[@]}" -qq update >&2
    touch "$stamp"
fi

# 'URI' name size SHA256:hash, for the .dsc and the tarballs; from an empty
# directory, as apt leaves out the files it finds in the current one.
listing=$(mktemp -d)
uris=$(cd "$listing" && apt-get "${apt_options[@]}" -qq --print-uris source "$package")
rmdir "$listing"
download() {  # download <name>: fetches one listed file and checks its hash
    local line uri size hash
    line=$(grep -F " $1 " <<<"$uris")
    uri=$(awk '{print $1}' <<<"$line" | tr -d "'")
    size=$(awk '{print $3}' <<<"$line")
    hash=$(awk '{print $4}' <<<"$line" | sed 's/^SHA256://')
    if [ ! -f "$destination/$1" ] || ! echo "$hash  $destination/$1" | sha256sum -c --status; then
        curl -fsSL --retry 3 -o "$destination/$1.part" "$uri"
        mv "$destination/$1.part" "$destination/$1"
    fi
    [ "$(stat -c %s "$destination/$1")" = "$size" ] &&
        echo "$hash  $destination/$1" | sha256sum -c --status || {
        echo "debian-source: $1 does not match its checksum" >&2
        exit 1
    }
}
dsc=$(awk '{print $2}' <<<"$uris" | grep '\.dsc$')
orig=$(awk '{print $2}' <<<"$uris" | grep '\.orig\.tar\.')
download "$dsc"
download "$orig"

tree=$destination/${package}-source
if [ ! -f "$tree/.unpacked" ]; then
    rm -rf "$tree" "$tree.tmp"
    mkdir -p "$tree.tmp"
    tar -xf "$destination/$orig" -C "$tree.tmp" --strip-components=1
    touch "$tree.tmp/.unpacked"
    mv "$tree.tmp" "$tree"
fi
echo "$tree"
