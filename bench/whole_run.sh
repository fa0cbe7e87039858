#!/usr/bin/env bash
# The whole full-screen run's cost and its ends, each program on a private
# Xvfb of 640x480x16:
#   bench/whole_run.sh [saver executable ...]     (default: build/sorvane)
# CPU: the CPU time of every thread of the program plus the X server's, over
# a window of WINDOW seconds after WARMUP seconds, in ms per second of wall
# time; ROUNDS rounds, each running every saver given and then xmatrix (the
# matrix of xscreensaver's "xmatrix -mode matrix", drawing on the root window)
# one after the other, so that a change in the machine's load falls on all of
# them alike (XMATRIX_ARGS changes how xmatrix runs). Prints the medians,
# each saver's ratio to xmatrix and per-thread medians. Then the time from a typed key, a mouse move (both through XTest)
# and SIGTERM to each saver's exit, EXIT_RUNS times each, and the median.
# Then the embedded run (`saver -root`, the rain scaled into the root window
# as a screen-saver host has it drawn) beside `xmatrix -root` on screens of
# each size in EMBEDDED_SIZES, ROUNDS interleaved rounds again. FULL_SCREEN=0
# or EMBEDDED_SIZES= leaves out one part.
# Needs a build (tools/setup.sh) and xscreensaver-data-extra, which it
# installs when missing. Takes about (savers + 1) x ROUNDS x (WARMUP + WINDOW)
# seconds plus a minute per saver for the exits.
set -euo pipefail
cd "$(dirname "$0")/.."

WARMUP=${WARMUP:-20}
WINDOW=${WINDOW:-20}
ROUNDS=${ROUNDS:-3}
EXIT_RUNS=${EXIT_RUNS:-7}
XMATRIX=/usr/libexec/xscreensaver/xmatrix
# On the root window its picture is the screen's 640x480, like the saver's;
# in a window of its own it would draw 960x720, most of it off the screen.
XMATRIX_ARGS=${XMATRIX_ARGS:--root -mode matrix}
FULL_SCREEN=${FULL_SCREEN:-1}
EMBEDDED_SIZES=${EMBEDDED_SIZES-1920x1080x24 3840x2160x24}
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

# start_program <saver, "embedded:saver" or "xmatrix">: sets program_pid. A
# saver gets its own lock place, so that a saver of the user's does not stop it.
start_program() {
    if [ "${1#embedded:}" != "$1" ]; then
        DISPLAY=$display WINDIR="$PWD/build/windir" "${1#embedded:}" -root >/dev/null 2>&1 &
    elif [ "$1" = xmatrix ]; then
        # shellcheck disable=SC2086 # the arguments are words on purpose
        DISPLAY=$display "$XMATRIX" $XMATRIX_ARGS >/dev/null 2>&1 &
    else
        mkdir -p "$scratch/runtime" && chmod 700 "$scratch/runtime"
        DISPLAY=$display WINDIR="$PWD/build/windir" XDG_RUNTIME_DIR="$scratch/runtime" "$1" /s >/dev/null 2>&1 &
    fi
    program_pid=$!
}

stop_program() {
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
}

# Nanoseconds each thread of a process has run, one "tid ns" line each, in
# the order the threads were made.
thread_times() {
    local task
    for task in /proc/"$1"/task/*; do
        echo "${task##*/} $(cut -d' ' -f1 "$task/schedstat" 2>/dev/null || echo 0)"
    done | sort -n
}

# Busy and total jiffies of the whole machine.
machine_times() {
    awk '/^cpu / { busy = $2 + $3 + $4 + $7 + $8 + $9; print busy, busy + $5 + $6 }' /proc/stat
}

# measure <label> <program> [geometry]: one window; appends "label name
# ms_per_s" lines for the program's threads, the X server and their total to
# the results.
measure() {
    local label=$1 before_program before_server before_machine threads
    start_xvfb "${3:-}"
    start_program "$2"
    # Allegro makes its background (input) thread in allegro_init, then its
    # timer thread in install_timer; xmatrix and the embedded run have one.
    case $2 in
        xmatrix | embedded:*) threads=main ;;
        *) threads="main input timer" ;;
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
        $1 == "p0" { p0[$2] = $3; order[++n] = $2 }
        $1 == "p1" { p1[$2] = $3 }
        $1 == "s0" { s0[$2] = $3 }
        $1 == "s1" { server += ($2 in s0) ? $3 - s0[$2] : 0 }
        $1 == "m0" { busy0 = $2; all0 = $3 }
        $1 == "m1" { busy = $2 - busy0; all = $3 - all0 }
        END {
            split(threads, names, " ")
            for (i = 1; i <= n; i++) {
                tid = order[i]
                if (!(tid in p1)) continue
                ms = (p1[tid] - p0[tid]) / 1e6 / window
                total += ms
                printf "%s thread:%s %.2f\n", label, (i in names) ? names[i] : "thread" i, ms
            }
            server = server / 1e6 / window
            printf "%s x-server %.2f\n%s total %.2f\n", label, server, label, total + server
            printf "%s machine-busy-%% %.0f\n", label, (all > 0 ? 100 * busy / all : 0)
        }' >>"$scratch/results"
    stop_program
    stop_xvfb
}

# summarize <results file> <what>: the medians and each program's ratio to
# xmatrix on the same screen (the size after the label's @).
summarize() {
    echo
    echo "CPU in ms per second ($2 threads + X server), median of $ROUNDS rounds of ${WINDOW} s after ${WARMUP} s:"
    awk '
    { key = $1 SUBSEP $2; values[key] = values[key] " " $3; if (!(key in seen)) { seen[key] = 1; keys[++n] = key } }
    function median(list,    v, count, i, j, t) {
        count = split(list, v, " ")
        for (i = 2; i <= count; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return count % 2 ? v[(count + 1) / 2] : (v[count / 2] + v[count / 2 + 1]) / 2
    }
    END {
        for (i = 1; i <= n; i++) {
            split(keys[i], part, SUBSEP)
            m = median(values[keys[i]])
            if (part[2] == "total") totals[part[1]] = m
            printf "  %-40s %-16s %7.2f   (rounds:%s)\n", part[1], part[2], m, values[keys[i]]
        }
        for (program in totals)
            if (program !~ /^xmatrix/) {
                peer = program ~ /@/ ? "xmatrix@" substr(program, index(program, "@") + 1) : "xmatrix"
                if (totals[peer] > 0)
                    printf "Ratio %s / %s: %.2f\n", program, peer, totals[program] / totals[peer]
            }
    }' "$1"
}

echo "Load before: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min; $(nproc) cores)"
if [ "$FULL_SCREEN" != 0 ]; then
    for round in $(seq 1 "$ROUNDS"); do
        for saver in "${savers[@]}"; do
            echo "Round $round: $saver" >&2
            measure "$saver" "$saver"
        done
        echo "Round $round: xmatrix" >&2
        measure xmatrix xmatrix
    done
fi
if [ -n "$EMBEDDED_SIZES" ]; then
    for round in $(seq 1 "$ROUNDS"); do
        for size in $EMBEDDED_SIZES; do
            for saver in "${savers[@]}"; do
                echo "Round $round: $saver -root at $size" >&2
                measure "$saver-root@$size" "embedded:$saver" "$size"
            done
            echo "Round $round: xmatrix at $size" >&2
            measure "xmatrix@$size" xmatrix "$size"
        done
    done
fi
echo "Load after: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$FULL_SCREEN" != 0 ]; then
    grep -v '@' "$scratch/results" >"$scratch/full-screen" || true
    summarize "$scratch/full-screen" "saver or xmatrix"
fi
if [ -n "$EMBEDDED_SIZES" ]; then
    grep '@' "$scratch/results" >"$scratch/embedded" || true
    summarize "$scratch/embedded" "embedded run or xmatrix, on screens of the size after @,"
fi

[ "$FULL_SCREEN" != 0 ] || exit 0
echo
echo "Event to exit in ms, median of $EXIT_RUNS (each a fresh saver, the event 2 s after its start):"
for saver in "${savers[@]}"; do
    start_xvfb
    for kind in key mouse term; do
        times=()
        codes=""
        for _ in $(seq 1 "$EXIT_RUNS"); do
            start_program "$saver"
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
