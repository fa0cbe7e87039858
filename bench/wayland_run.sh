#!/usr/bin/env bash
# The Wayland full-screen run's cost beside xmatrix run the way xscreensaver
# runs hacks on Wayland (an X11 hack drawing into XWayland's root window), on a
# private headless sway (run as an unprivileged user, RUN_AS, as sway will not
# run as root) at each output size in SIZES:
#   bench/wayland_run.sh [saver executable...]     (default: build/sorvane)
# CPU: the saver's plus sway's, against xmatrix's plus XWayland's plus sway's,
# over WINDOW seconds after WARMUP seconds, in ms per second of wall time;
# ROUNDS rounds, each running the saver and then xmatrix, so that a change in
# the machine's load falls on both alike. Prints the medians and the ratio.
# Several saver executables (a change beside the build before it) are each
# measured in every round; keep their copies in build/, where the font is
# found (a copy elsewhere looks for it where an install puts it, and shows
# "Font Not Found", a still picture, instead of the rain).
# Needs sway and xscreensaver-data-extra (xmatrix).
set -euo pipefail
cd "$(dirname "$0")/.."

WARMUP=${WARMUP:-5}
WINDOW=${WINDOW:-10}
ROUNDS=${ROUNDS:-3}
SIZES=${SIZES:-1920x1080 3840x2160}
RUN_AS=${RUN_AS:-65534}
XMATRIX=/usr/libexec/xscreensaver/xmatrix
XMATRIX_ARGS=${XMATRIX_ARGS:--root -mode matrix}

savers=()
for saver in "${@:-build/sorvane}"; do
    savers+=("$(realpath "$saver")")
done
for program in "${savers[@]}" "$XMATRIX" "$(command -v sway || true)"; do
    [ -x "$program" ] || { echo "wayland_run: $program is missing (build first; sway, xscreensaver-data-extra)" >&2; exit 1; }
done

scratch=$(mktemp -d)
chmod 755 "$scratch"
runtime=$scratch/runtime
sway_pid=""
program_pid=""
cleanup() {
    [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
    [ -z "$sway_pid" ] || kill "$sway_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

as_user() {
    setpriv --reuid="$RUN_AS" --regid="$RUN_AS" --clear-groups \
        env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" HOME="$runtime" "$@"
}
# The same in the background, the program itself in $! (setpriv and env exec it).
spawn_as_user() {
    local log=$1
    shift
    (exec setpriv --reuid="$RUN_AS" --regid="$RUN_AS" --clear-groups \
        env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" HOME="$runtime" "$@" >"$log" 2>&1) &
}

# CPU ticks (user and system, every thread) of the processes named.
ticks() {
    local total=0 pid
    for pid in "$@"; do
        total=$((total + $(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)))
    done
    echo "$total"
}

# ms of CPU per second of wall time the processes take over WINDOW seconds.
cost_of() {
    local before after
    before=$(ticks "$@")
    sleep "$WINDOW"
    after=$(ticks "$@")
    echo $(((after - before) * 1000 / $(getconf CLK_TCK) / WINDOW))
}

start_sway() {  # start_sway WxH: sets sway_pid and x_display
    rm -rf "$runtime"
    mkdir -m 700 "$runtime"
    chown "$RUN_AS:$RUN_AS" "$runtime"
    printf 'output HEADLESS-1 mode %s\nxwayland enable\n' "$1" >"$scratch/sway.conf"
    chmod 644 "$scratch/sway.conf"
    spawn_as_user "$scratch/sway.log" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        sway -c "$scratch/sway.conf"
    sway_pid=$!
    for _ in $(seq 100); do
        [ -S "$runtime/wayland-1" ] && break
        sleep 0.1
    done
    [ -S "$runtime/wayland-1" ] || { echo "wayland_run: sway did not start" >&2; cat "$scratch/sway.log" >&2; exit 1; }
    # The X display sway gives its clients.
    rm -f "$runtime/display"
    as_user WAYLAND_DISPLAY=wayland-1 swaymsg -s "$(ls "$runtime"/sway-ipc.*.sock)" \
        exec "echo \$DISPLAY > $runtime/display" >/dev/null
    for _ in $(seq 50); do
        [ -s "$runtime/display" ] && break
        sleep 0.1
    done
    x_display=$(cat "$runtime/display")
}

median() {
    sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)}'
}

for size in $SIZES; do
    start_sway "$size"
    : >"$scratch/xmatrix"
    for index in "${!savers[@]}"; do : >"$scratch/saver$index"; done
    for round in $(seq "$ROUNDS"); do
        for index in "${!savers[@]}"; do
            spawn_as_user "$scratch/saver.log" WAYLAND_DISPLAY=wayland-1 "${savers[$index]}" /s
            program_pid=$!
            sleep "$WARMUP"
            kill -0 "$program_pid" 2>/dev/null || { echo "wayland_run: the saver ended:" >&2; cat "$scratch/saver.log" >&2; exit 1; }
            cost_of "$program_pid" "$sway_pid" >>"$scratch/saver$index"
            kill "$program_pid"
            wait "$program_pid" || true
            program_pid=""
        done

        spawn_as_user /dev/null DISPLAY="$x_display" "$XMATRIX" $XMATRIX_ARGS
        program_pid=$!
        sleep "$WARMUP"
        # XWayland is started on the first X client, away from sway's children.
        xwayland_pid=$(pgrep -u "$RUN_AS" -f "^Xwayland $x_display( |$)" | head -n1 || true)
        [ -n "$xwayland_pid" ] || { echo "wayland_run: no XWayland on $x_display" >&2; exit 1; }
        cost_of "$program_pid" "$xwayland_pid" "$sway_pid" >>"$scratch/xmatrix"
        kill "$program_pid"
        wait "$program_pid" || true
        program_pid=""
        for index in "${!savers[@]}"; do
            echo "$size round $round: ${savers[$index]}+sway $(tail -n1 "$scratch/saver$index") ms/s" >&2
        done
        echo "$size round $round: xmatrix+Xwayland+sway $(tail -n1 "$scratch/xmatrix") ms/s" >&2
    done
    kill "$sway_pid"
    wait "$sway_pid" 2>/dev/null || true
    sway_pid=""
    peer=$(median <"$scratch/xmatrix")
    for index in "${!savers[@]}"; do
        ours=$(median <"$scratch/saver$index")
        echo "$size: ${savers[$index]}+sway $ours ms/s, xmatrix+Xwayland+sway $peer ms/s, ratio" \
            "$(awk -v a="$ours" -v b="$peer" 'BEGIN {printf "%.2f", b ? a / b : 0}')"
    done
done
