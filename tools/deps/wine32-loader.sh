#!/usr/bin/env bash
# Prints the path of a Wine loader that runs 32-bit Windows programs on this
# machine:
#   tools/deps/wine32-loader.sh
# Where the kernel runs 32-bit programs, that is Wine's own 32-bit loader,
# /usr/lib/wine/wine, and nothing else is done. Where it cannot ("Exec format
# error"), the loader is a private copy of Wine's loaders beside a
# `wine-preloader` that runs Wine's 32-bit loader under qemu-i386, Debian's
# user-mode emulator: Wine starts every 32-bit process through that name in
# its loader's directory. qemu-user 10 comes from the release's backports
# (bookworm's own 7.2 is far too slow and crashes) through a private apt list,
# and is unpacked into the dependency cache; nothing is installed or
# registered on the machine, and its apt configuration is left alone.
# Exits non-zero with a one-line message when no such loader can be made.
set -euo pipefail

fail() {
    echo "wine32-loader: $*" >&2
    exit 1
}

system_loader=/usr/lib/wine/wine
if [ ! -x "$system_loader" ] || [ ! -x "${system_loader}64" ]; then
    fail "Wine's loaders are not installed ($system_loader, ${system_loader}64: packages wine32:i386, wine64)"
fi
# Really run it: a kernel without 32-bit support only says so when asked.
if "$system_loader" --version >/dev/null 2>&1; then
    echo "$system_loader"
    exit 0
fi

# qemu-user 10: bookworm has it in its backports, trixie in its own release.
# shellcheck disable=SC1091
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
case "$codename" in
bookworm) suite=bookworm-backports ;;
trixie) suite=trixie ;;
*) fail "32-bit programs do not run here and no qemu-user 10 is known for Debian '${codename:-unknown}'" ;;
esac

cache=${SORVANE_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sorvane-deps}
apt_dir=$cache/apt-qemu
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/debs"

# The machine's Debian mirror and key, for the one suite wanted.
sources=$apt_dir/sources.list
{
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -e "$file" ] || continue
        awk -v codename="$codename" -v suite="$suite" '
            function flush() {
                if (types ~ /deb/ && found)
                    printf "deb %s%s %s main\n", (keys != "" ? "[signed-by=" keys "] " : ""), uri, suite
                types = keys = uri = ""; found = 0
            }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            /^Types:/ { types = $0 }
            /^URIs:/ { uri = $2 }
            /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == codename) found = 1 }
            /^Signed-By:/ { keys = substr($0, 11); gsub(/^[ \t]+/, "", keys) }
            END { flush() }' "$file"
    done
    if [ -f /etc/apt/sources.list ]; then
        awk -v codename="$codename" -v suite="$suite" '
            $1 == "deb" && $0 !~ /^[ \t]*#/ {
                for (i = 2; i <= NF; i++) if ($i == codename) { $i = suite; print; break }
            }' /etc/apt/sources.list | sed 's/ main.*/ main/'
    fi
} | sort -u | head -n 1 >"$sources.new"
[ -s "$sources.new" ] || fail "32-bit programs do not run here and no Debian '$codename' mirror is in apt's sources"
mv "$sources.new" "$sources"

arch=$(dpkg --print-architecture)
apt_options=(
    -o "Dir::Etc::SourceList=$sources"
    -o "Dir::Etc::SourceParts=-"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Architectures=$arch"
    -o "Acquire::Languages=none"
    -o "APT::Sandbox::User=$(id -un)"
    -o "Debug::NoLocking=1"
)

# The newest loader directory already made, if any: used when the mirror
# cannot be reached.
made_loader() {
    local loader
    loader=$(find "$cache/wine32" -mindepth 3 -maxdepth 3 -path '*/qemu-*/bin/wine' 2>/dev/null | sort -V | tail -n 1)
    [ -n "$loader" ] && echo "$loader"
}

# The lists are fetched once a day at most; apt checks the suite's signature.
stamp=$apt_dir/lists/.updated
if [ -z "$(find "$stamp" -mmin -1440 2>/dev/null)" ]; then
    if apt-get "${apt_options[@]}" -qq update >"$apt_dir/update.log" 2>&1; then
        touch "$stamp"
    elif loader=$(made_loader); then
        echo "$loader"
        exit 0
    else
        fail "32-bit programs do not run here and $suite could not be read: $(tail -n 1 "$apt_dir/update.log")"
    fi
fi

version=$(apt-cache "${apt_options[@]}" show qemu-user 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1)
[ -n "$version" ] || fail "32-bit programs do not run here and $suite has no qemu-user"
dpkg --compare-versions "$version" ge 1:10 ||
    fail "32-bit programs do not run here and $suite has qemu-user $version, older than the 10 needed"

# The package, unpacked once per version.
key=${version//[^A-Za-z0-9.+~-]/_}
qemu_root=$cache/qemu-user/$key
qemu=$qemu_root/usr/bin/qemu-i386
if [ ! -x "$qemu" ]; then
    (cd "$apt_dir/debs" && rm -f qemu-user_*.deb &&
        apt-get "${apt_options[@]}" -qq download "qemu-user=$version" >"$apt_dir/download.log" 2>&1) ||
        fail "qemu-user $version could not be downloaded: $(tail -n 1 "$apt_dir/download.log")"
    rm -rf "$qemu_root.tmp"
    mkdir -p "$qemu_root.tmp"
    dpkg-deb -x "$apt_dir"/debs/qemu-user_*.deb "$qemu_root.tmp"
    # Only the i386 emulator is used: the other twenty-odd go.
    find "$qemu_root.tmp/usr/bin" -mindepth 1 ! -name qemu-i386 -delete
    rm -rf "$qemu_root"
    mv "$qemu_root.tmp" "$qemu_root"
    rm -f "$apt_dir"/debs/qemu-user_*.deb
fi
[ -x "$qemu" ] || fail "qemu-user $version holds no usr/bin/qemu-i386"
"$qemu" -version >/dev/null 2>&1 ||
    fail "$qemu does not start: $("$qemu" -version 2>&1 | head -n 1)"

# The loader: Wine's two loaders copied into a directory of our own (each
# finds the other, and `wine-preloader`, in its own directory; the rest of
# Wine is found from there through ../ and ../../share, linked to the
# system's), the emulator behind `wine-preloader`, and a `bin/wine` that
# starts a program as Wine's own 32-bit loader does.
root=$cache/wine32/qemu-$key
if [ ! -x "$root/bin/wine" ]; then
    rm -rf "$root.tmp"
    mkdir -p "$root.tmp/lib/wine" "$root.tmp/bin"
    for file in /usr/lib/wine/*; do
        case "${file##*/}" in
        wine | wine64) cp -p "$file" "$root.tmp/lib/wine/" ;;
        wine-preloader | wine64-preloader) ;;
        *) ln -s "$file" "$root.tmp/lib/wine/" ;;
        esac
    done
    ln -s /usr/lib/i386-linux-gnu /usr/lib/x86_64-linux-gnu "$root.tmp/lib/"
    ln -s /usr/share "$root.tmp/share"
    cat >"$root.tmp/lib/wine/wine-preloader" <<EOF
#!/bin/sh
# Wine starts a 32-bit process as: wine-preloader <its 32-bit loader> <arguments>
exec "$qemu" "\$@"
EOF
    cat >"$root.tmp/bin/wine" <<EOF
#!/bin/sh
# Runs a Windows program as /usr/lib/wine/wine would, under qemu-i386.
exec "$root/lib/wine/wine-preloader" "$root/lib/wine/wine" "\$@"
EOF
    chmod +x "$root.tmp/lib/wine/wine-preloader" "$root.tmp/bin/wine"
    rm -rf "$root"
    mv "$root.tmp" "$root"
fi
echo "$root/bin/wine"
