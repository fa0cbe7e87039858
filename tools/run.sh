#!/usr/bin/env bash
# Builds the saver alone (no tests, no benchmarks) into build/, installing only
# what it needs (tools/packages.txt), and runs it full screen with the bundled
# rain font. On $DISPLAY it runs until a key, a mouse move or a click ends it.
# With no display it runs on a virtual one for a few seconds and saves a
# screenshot, build/sorvane-rain.png unless another file is named.
#   tools/run.sh [SCREENSHOT]
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
log=$PWD/build/run.log
: >"$log"

quietly() {  # quietly COMMAND...: its output goes to the log, shown when it fails
    "$@" >>"$log" 2>&1 || {
        tail -n 40 "$log" >&2
        echo "tools/run.sh: failed: $* (the whole log: $log)" >&2
        exit 1
    }
}

mapfile -t packages < <(grep -v '^#' tools/packages.txt | sed '/^$/d')
# What looks for a display; and with none, the virtual one and its screenshot.
packages+=(x11-utils)
tools/install-packages.sh "${packages[@]}"
display=yes
[ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1 || display=no
[ $display = yes ] || tools/install-packages.sh xvfb imagemagick

# Allegro is looked for again only when its scripts or patches changed since
# (it takes seconds even when cached); a build directory made before, here or
# by tools/setup.sh, keeps its options, and only the saver is built in it.
stamp=build/allegro.stamp
if [ ! -f build/CMakeCache.txt ] || [ ! -f $stamp ] || [ -n "$(find tools/deps -newer $stamp -print -quit)" ]; then
    echo "Building the saver (the first time Allegro too: a few minutes); log: build/run.log"
    allegro_prefix=$(tools/deps/allegro-linux.sh 2>>"$log") || quietly false
    options=(-DSORVANE_ALLEGRO_PREFIX="$allegro_prefix")
    [ -f build/CMakeCache.txt ] || options+=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVANE_WERROR=ON
        -DSORVANE_TESTS=OFF -DSORVANE_BENCH=OFF)
    quietly cmake -S . -B build "${options[@]}"
    touch $stamp
fi
quietly cmake --build build --target sorvane -j"$(nproc)"

export WINDIR="$PWD/build/windir"
if [ $display = yes ]; then
    exec build/sorvane /s
fi

screenshot="${1:-$PWD/build/sorvane-rain.png}"
echo "No display: the rain on a virtual 640x480 screen for 3 s; screenshot: $screenshot"
display_file=$(mktemp)
Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x16 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 1 100); do [ -s "$display_file" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$display_file")"

build/sorvane /s &
saver=$!
sleep 3
import -window root "$screenshot"
kill -TERM $saver
status=0
wait $saver || status=$?
[ $status -eq 0 ] || echo "The saver ended with exit code $status" >&2
exit $status
