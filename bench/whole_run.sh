#!/usr/bin/env bash
# The whole run's cost beside xmatrix's on the same screen, and the full-screen
# run's ends, each program on a private Xvfb:
#   bench/whole_run.sh [saver executable ...]     (default: build/sorvane)
# CPU: the CPU time of every thread of the program plus the X server's, over
# a window of WINDOW seconds after WARMUP seconds, in ms per second of wall
# time, with each thread's wake-ups a second (its context switches). Measured:
# the full-screen run (`saver /s`) on screens of each size in
# FULL_SCREEN_SIZES (bigger than 640x480, the picture fills the screen,
# scaled), the embedded run (`saver -root`, the rain scaled into the root
# window as a screen-saver host has it drawn) on screens of each size in
# EMBEDDED_SIZES, and on each of those screens xmatrix (the matrix of
# xscreensaver's "xmatrix -mode matrix", drawing on the root window;
# XMATRIX_ARGS changes how it runs). ROUNDS rounds, each running every saver
# given and then xmatrix on one screen size after another, so that a change
# in the machine's load falls on all of them alike. Prints the load average,
# the medians, each saver's ratio to xmatrix on the same screen beside the
# goal for it, and per-thread medians. Then the time from a typed key, a mouse
# move (both through XTest) and SIGTERM to each full-screen saver's exit on a
# 640x480x16 screen, EXIT_RUNS times each (0 leaves it out), and the median.
# An empty FULL_SCREEN_SIZES or EMBEDDED_SIZES leaves out that part.
# Needs a build (tools/setup.sh) and xscreensaver-data-extra, which it
# installs when missing. Each run takes WARMUP + WINDOW seconds; a round
# with the default sizes and one saver has 7 runs (about 15 minutes for the
# 3 rounds), and the exits about a minute per saver. A quick look:
# ROUNDS=1 WARMUP=5 WINDOW=10 EXIT_RUNS=3 (about 3 minutes).
set -euo pipefail
cd "$(dirname "$0")/.."

WARMUP=${WARMUP:-20}
WINDOW=${WINDOW:-20}
ROUNDS=${ROUNDS:-3}
EXIT_RUNS=${EXIT_RUNS:-7}
XMATRIX=/usr/libexec/xscreensaver/xmatrix
# On the root window its picture is the whole screen, as the saver's is; in
# a window of its own it would draw 960x720, partly off a 640x480 screen.
XMATRIX_ARGS=${XMATRIX_ARGS:--root -mode matrix}
FULL_SCREEN_SIZES=${FULL_SCREEN_SIZES-640x480x16 1920x1080x24}
EMBEDDED_SIZES=${EMBEDDED_SIZES-1920x1080x24 3840x2160x24}
# The most of xmatrix's whole-run CPU each kind of run may cost on a screen
# of each size; a size without a goal gets its ratio printed alone.
GOALS="full-screen@640x480x16=0.12 full-screen@1920x1080x24=0.12
embedded@1920x1080x24=0.1 embedded@3840x2160x24=0.2"
EXIT_LATENCY=build/bench/exit_latency

savers=("$@")
[ ${#savers[@]} -gt 0 ] || savers=(build/sorvane)
for saver in "${savers[@]}" "$EXIT_LATENCY"; do
    [ -x "$saver" ] || { echo "whole_run: no $saver (build first: tools/setup.sh)" >&2; exit 1; }
done
# xmatrix, the peer this benchmark runs side by side.
[ -x "$XMATRIX" ] || tools/install-packages.sh xscreensaver-data-extra

scratch=$(mktemp -d)
touch "$scratch/results"
xvfb_pid=""
program_pid=""
cleanup() {
    [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# A private X server, 640x480x16 unless another geometry is given; sets
# display and xvfb_pid.
start_xvfb() {
    local display_file=$scratch/display
    rm -f "$display_file"
    Xvfb -displayfd 3 -nolisten tcp -screen 0 "${1:-640x480x16}" 3>"$display_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do [ -s "$display_file" ] && break; sleep 0.1; done
    [ -s "$display_file" ] || { echo "whole_run: Xvfb did not start" >&2; exit 1; }
    display=":$(head -n1 "$display_file")"
}

stop_xvfb() {
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
}

# start_program <kind> <program>, the kind full-screen, embedded or xmatrix:
# sets program_pid. A full-screen saver gets its own lock place, so that a
# saver of the user's does not stop it.
start_program() {
    case $1 in
        embedded)
            DISPLAY=$display WINDIR="$PWD/build/windir" "$2" -root >/dev/null 2>&1 &
            ;;
        xmatrix)
            # shellcheck disable=SC2086 # the arguments are words on purpose
            DISPLAY=$display "$XMATRIX" $XMATRIX_ARGS >/dev/null 2>&1 &
            ;;
        *)
            mkdir -p "$scratch/runtime" && chmod 700 "$scratch/runtime"
            DISPLAY=$display WINDIR="$PWD/build/windir" XDG_RUNTIME_DIR="$scratch/runtime" "$2" /s >/dev/null 2>&1 &
            ;;
    esac
    program_pid=$!
}

stop_program() {
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
}

# Nanoseconds each thread of a process has run and the times it was switched
# out (each a sleep or a preemption, so at least its wake-ups), one "tid ns
# switches" line each, in the order the threads were made.
thread_times() {
    local task
    for task in /proc/"$1"/task/*; do
        echo "${task##*/} $(cut -d' ' -f1 "$task/schedstat" 2>/dev/null || echo 0)" \
            "$(awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }' "$task/status" 2>/dev/null)"
    done | sort -n
}

# Busy and total jiffies of the whole machine.
machine_times() {
    awk '/^cpu / { busy = $2 + $3 + $4 + $7 + $8 + $9; print busy, busy + $5 + $6 }' /proc/stat
}

# measure <kind> <program> <geometry>: one window; appends "label name
# value" lines for the program's threads (CPU and wake-ups), the X server and
# their total to the results, the label <kind>:<program>@<geometry> (xmatrix
# just xmatrix@<geometry>).
measure() {
    local kind=$1 label before_program before_server before_machine threads
    label=$kind:$2@$3
    [ "$kind" != xmatrix ] || label=xmatrix@$3
    start_xvfb "$3"
    start_program "$kind" "$2"
    # Allegro makes its background (input) thread in allegro_init, then its
    # timer thread in install_timer; xmatrix and the embedded run have one.
    case $kind in
        full-screen) threads="main input timer" ;;
        *) threads=main ;;
    esac
    sleep "$WARMUP"
    before_program=$(thread_times "$program_pid")
    before_server=$(thread_times "$xvfb_pid")
    before_machine=$(machine_times)
    sleep "$WINDOW"
    {
        echo "$before_program" | sed 's/^/p0 /'
        thread_times "$program_pid" | sed 's/^/p1 /'
        echo "$before_server" | sed 's/^/s0 /'
        thread_times "$xvfb_pid" | sed 's/^/s1 /'
        echo "m0 $before_machine"
        echo "m1 $(machine_times)"
    } | awk -v label="$label" -v window="$WINDOW" -v threads="$threads" '
        $1 == "p0" { p0[$2] = $3; w0[$2] = $4; order[++n] = $2 }
        $1 == "p1" { p1[$2] = $3; w1[$2] = $4 }
        $1 == "s0" { s0[$2] = $3; sw0[$2] = $4 }
        $1 == "s1" && ($2 in s0) { server += $3 - s0[$2]; server_wakeups += $4 - sw0[$2] }
        $1 == "m0" { busy0 = $2; all0 = $3 }
        $1 == "m1" { busy = $2 - busy0; all = $3 - all0 }
        END {
            split(threads, names, " ")
            for (i = 1; i <= n; i++) {
                tid = order[i]
                if (!(tid in p1)) continue
                ms = (p1[tid] - p0[tid]) / 1e6 / window
                total += ms
                name = (i in names) ? names[i] : "thread" i
                printf "%s thread:%s %.2f\n", label, name, ms
                printf "%s thread:%s-wakeups/s %.1f\n", label, name, (w1[tid] - w0[tid]) / window
            }
            server = server / 1e6 / window
            printf "%s x-server %.2f\n", label, server
            printf "%s x-server-wakeups/s %.1f\n", label, server_wakeups / window
            printf "%s total %.2f\n", label, total + server
            printf "%s machine-busy-%% %.0f\n", label, (all > 0 ? 100 * busy / all : 0)
        }' >>"$scratch/results"
    stop_program
    stop_xvfb
}

# summarize <results file>: the medians, and each run's ratio to xmatrix on
# the same screen (the size after the label's @) beside its goal
# (bench/medians.awk).
summarize() {
    echo
    echo "CPU in ms per second (the program's threads + the X server) and wake-ups a second,"
    echo "median of $ROUNDS rounds of ${WINDOW} s after ${WARMUP} s:"
    awk -v goal_list="$GOALS" -f bench/medians.awk "$1"
}

# Whether a word is in a list of words.
listed() {
    case " $2 " in *" $1 "*) return 0 ;; esac
    return 1
}

echo "Load before: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min; $(nproc) cores)"
# shellcheck disable=SC2086 # the sizes are words on purpose
sizes=$(printf '%s\n' $FULL_SCREEN_SIZES $EMBEDDED_SIZES | awk '!seen[$0]++')
for round in $(seq 1 "$ROUNDS"); do
    for size in $sizes; do
        for saver in "${savers[@]}"; do
            for kind in full-screen embedded; do
                if [ $kind = full-screen ]; then list=$FULL_SCREEN_SIZES; else list=$EMBEDDED_SIZES; fi
                listed "$size" "$list" || continue
                echo "Round $round: $saver, $kind at $size (load $(cut -d' ' -f1 /proc/loadavg))" >&2
                measure $kind "$saver" "$size"
            done
        done
        echo "Round $round: xmatrix at $size" >&2
        measure xmatrix xmatrix "$size"
    done
done
echo "Load after: $(cut -d' ' -f1-3 /proc/loadavg)"
[ -z "$sizes" ] || summarize "$scratch/results"

[ -n "$FULL_SCREEN_SIZES" ] && [ "$EXIT_RUNS" -gt 0 ] || exit 0
echo
echo "Event to exit in ms, median of $EXIT_RUNS (each a fresh saver on 640x480x16, the event 2 s after its start):"
for saver in "${savers[@]}"; do
    start_xvfb 640x480x16
    for kind in key mouse term; do
        times=()
        codes=""
        for _ in $(seq 1 "$EXIT_RUNS"); do
            start_program full-screen "$saver"
            sleep 2
            times+=("$(DISPLAY=$display "$EXIT_LATENCY" "$program_pid" "$kind" || echo failed)")
            [ "${times[-1]}" != failed ] || kill -KILL "$program_pid" 2>/dev/null || true
            code=0
            wait "$program_pid" || code=$?
            program_pid=""
            codes="$codes $code"
        done
        printf '  %-40s %-6s %s   (runs: %s; exit codes:%s)\n' "$saver" "$kind" \
            "$(printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')" \
            "${times[*]}" "$codes"
    done
    stop_xvfb
done
