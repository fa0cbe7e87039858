#!/usr/bin/env bash
# The whole Wayland run's cost on a private headless sway, beside xmatrix run
# the way a screen-saver host runs X11 hacks on Wayland (`xmatrix -root`
# drawing into XWayland's root window):
#   bench/wayland_run.sh [saver executable ...]     (default: build/sorvane)
# CPU: the CPU time of every thread of every process of the run - the saver
# and sway; xmatrix, XWayland and sway - over a window of WINDOW seconds after
# WARMUP seconds, in ms per second of wall time, on one output of each size
# in SIZES. ROUNDS rounds, each running every saver and then xmatrix on
# each size, so that a change in the machine's load falls on all alike (two
# builds of the saver compare in the same rounds). Prints
# the load average before and after, the medians and the saver's ratio to
# xmatrix at each size beside its goal (bench/medians.awk).
# Needs a build (tools/setup.sh), sway and XWayland (tools/test-packages.txt)
# and xscreensaver-data-extra for xmatrix. Run as root, sway runs as nobody
# (it refuses to run as root). Takes about 2 x sizes x ROUNDS x (WARMUP +
# WINDOW) seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

WARMUP=${WARMUP:-20}
WINDOW=${WINDOW:-20}
ROUNDS=${ROUNDS:-3}
SIZES=${SIZES:-1920x1080 3840x2160}
# The most of xmatrix's whole-run CPU the saver's run may cost at each size.
GOALS="wayland@1920x1080=0.2 wayland@3840x2160=0.2"
XMATRIX=/usr/libexec/xscreensaver/xmatrix
XMATRIX_ARGS=${XMATRIX_ARGS:--root -mode matrix}

savers=()
for saver in "${@:-build/sorvane}"; do
    [ -x "$saver" ] || { echo "wayland_run: no $saver (build first: tools/setup.sh)" >&2; exit 1; }
    savers+=("$(realpath "$saver")")
done
for tool in sway swaymsg Xwayland "$XMATRIX"; do
    command -v "$tool" >/dev/null || { echo "wayland_run: $tool is missing (tools/setup.sh installs it)" >&2; exit 1; }
done

scratch=$(mktemp -d)
chmod 755 "$scratch"
touch "$scratch/results"
sway_pid=""
program_pid=""
cleanup() {
    [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
    [ -z "$sway_pid" ] || kill -- "-$sway_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# A private headless sway with one output of that size, leading a session
# of its own (XWayland, started on the first X client, joins it); sets
# sway_pid and the clients' environment.
start_sway() {
    local runtime=$scratch/runtime
    rm -rf "$runtime" "$scratch/client-runtime"
    mkdir -m 700 "$runtime" "$scratch/client-runtime"
    printf 'xwayland enable\n' >"$scratch/sway.config"
    local as_user=()
    if [ "$(id -u)" -eq 0 ]; then
        chown 65534:65534 "$runtime"
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
    setsid "${as_user[@]}" env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" HOME="$runtime" \
        WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 \
        sway -c "$scratch/sway.config" >"$scratch/sway.log" 2>&1 &
    sway_pid=$!
    local socket="" ipc=""
    for _ in $(seq 1 200); do
        socket=$(find "$runtime" -maxdepth 1 -name 'wayland-*' ! -name '*.lock' | head -n1)
        ipc=$(find "$runtime" -maxdepth 1 -name 'sway-ipc.*' | head -n1)
        [ -z "$socket" ] || [ -z "$ipc" ] || break
        sleep 0.1
    done
    [ -n "$socket" ] && [ -n "$ipc" ] || { echo "wayland_run: sway did not start" >&2; cat "$scratch/sway.log" >&2; exit 1; }
    client_environment=(XDG_RUNTIME_DIR="$scratch/client-runtime" WAYLAND_DISPLAY="$socket" SWAYSOCK="$ipc")
    env "${client_environment[@]}" swaymsg output HEADLESS-1 mode "$1" >/dev/null
    if [ "$(id -u)" -eq 0 ]; then  # root's X clients let into sway's user's XWayland
        printf 'xhost +si:localuser:root >/dev/null && printf %%s "$DISPLAY" >"$XDG_RUNTIME_DIR/x-display"\n' \
            >"$scratch/tell-display.sh"
    else
        printf 'printf %%s "$DISPLAY" >"$XDG_RUNTIME_DIR/x-display"\n' >"$scratch/tell-display.sh"
    fi
}

stop_sway() {
    kill -- "-$sway_pid" 2>/dev/null || true
    wait "$sway_pid" 2>/dev/null || true
    sway_pid=""
}

# start_program <saver or "xmatrix">: sets program_pid.
start_program() {
    if [ "$1" = xmatrix ]; then
        env "${client_environment[@]}" swaymsg exec "sh $scratch/tell-display.sh" >/dev/null
        for _ in $(seq 1 200); do [ -s "$scratch/runtime/x-display" ] && break; sleep 0.1; done
        [ -s "$scratch/runtime/x-display" ] || { echo "wayland_run: no XWayland" >&2; exit 1; }
        # shellcheck disable=SC2086 # the arguments are words on purpose
        env "${client_environment[@]}" DISPLAY="$(cat "$scratch/runtime/x-display")" \
            "$XMATRIX" $XMATRIX_ARGS >/dev/null 2>&1 &
    else
        env -u DISPLAY "${client_environment[@]}" WINDIR="$PWD/build/windir" "$1" /s >"$scratch/saver.log" 2>&1 &
    fi
    program_pid=$!
}

stop_program() {
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
}

# Nanoseconds run by every thread of the program and of sway's session
# (sway, XWayland), "pid:tid ns process" a line.
run_times() {
    local pid task name
    for pid in "$program_pid" $(ps -o pid= -s "$sway_pid"); do
        name=$(cat /proc/"$pid"/comm 2>/dev/null || echo gone)
        for task in /proc/"$pid"/task/*; do
            [ -e "$task/schedstat" ] || continue
            echo "${pid}:${task##*/} $(cut -d' ' -f1 "$task/schedstat" 2>/dev/null || echo 0) $name"
        done
    done
}

# measure <label> <program> <size>: one window; appends "label total
# ms_per_s" and "label process ms_per_s" for each process to the results.
measure() {
    local before
    start_sway "$3"
    start_program "$2"
    sleep "$WARMUP"
    kill -0 "$program_pid" 2>/dev/null || { echo "wayland_run: $2 ended at the start" >&2; cat "$scratch/saver.log" >&2; exit 1; }
    before=$(run_times)
    sleep "$WINDOW"
    { echo "$before" | sed 's/^/0 /'; run_times | sed 's/^/1 /'; } |
        awk -v label="$1" -v window="$WINDOW" '
            $1 == 0 { start[$2] = $3 }
            $1 == 1 { ns = $3 - (($2 in start) ? start[$2] : 0); total += ns; by[$4] += ns }
            END {
                printf "%s total %.2f\n", label, total / 1e6 / window
                for (name in by) printf "%s %s %.2f\n", label, name, by[name] / 1e6 / window
            }' >>"$scratch/results"
    stop_program
    stop_sway
}

echo "Load before: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min; $(nproc) cores)"
for round in $(seq 1 "$ROUNDS"); do
    for size in $SIZES; do
        for saver in "${savers[@]}"; do
            echo "Round $round: $saver at $size" >&2
            measure "wayland:$saver@$size" "$saver" "$size"
        done
        echo "Round $round: xmatrix at $size" >&2
        measure "xmatrix@$size" xmatrix "$size"
    done
done
echo "Load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "CPU in ms per second of the whole run (saver + sway; xmatrix + XWayland + sway),"
echo "median of $ROUNDS rounds of ${WINDOW} s after ${WARMUP} s:"
awk -v goal_list="$GOALS" -f bench/medians.awk "$scratch/results"
