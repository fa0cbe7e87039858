#!/usr/bin/env bash
# Sets up, builds and runs the saver full screen with the bundled rain font.
# On $DISPLAY it runs until a key, a mouse move or a click ends it. With no
# display it runs on a virtual one for a few seconds and saves a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh

export WINDIR="$PWD/build/windir"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec build/sorvane /s
fi

screenshot="${1:-$PWD/sorvane-rain.png}"
echo "No display: running on a virtual 640x480 screen; the screenshot goes to $screenshot"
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
xdotool key space
wait $saver
echo "The saver ended with exit code $?; screenshot: $screenshot"
