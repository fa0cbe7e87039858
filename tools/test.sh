#!/usr/bin/env bash
# Sets up, builds and runs every test: unit and end-to-end tests (each
# end-to-end test starts its own Xvfb), the Windows builds' end-to-end tests
# under Wine (and there the comparison of their frames with the Linux
# build's), the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the frame benchmark, which fails if the
# frame loop allocates. Says how long each phase took.
#
# The tests mostly wait on their X servers, so the builds that are not needed
# yet compile beside them, at a lower priority: the Windows builds beside the
# Linux tests, the sanitizer build beside the Wine tests.
#   SORVANE_TEST_JOBS       how many Linux tests run at once (default: twice
#                           the cores)
#   SORVANE_WINE_TEST_JOBS  how many Wine tests run at once (default: the
#                           cores; each Wine program's start takes a core)
set -euo pipefail
cd "$(dirname "$0")/.."

phase_start=$SECONDS
phase_times=""
phase_done() {  # phase_done <what>: says how long the phase that ends took
    local line
    line=$(printf '%6d s  %s' $((SECONDS - phase_start)) "$1")
    echo "[$line]"
    phase_times+="$line"$'\n'
    phase_start=$SECONDS
}

jobs="$(nproc)"
test_jobs="${SORVANE_TEST_JOBS:-$((2 * jobs))}"
wine_test_jobs="${SORVANE_WINE_TEST_JOBS:-$jobs}"

# Every package at once, before any test runs (an install mid-test would
# change the fonts and programs the tests see).
mapfile -t packages < <(cat tools/packages.txt tools/test-packages.txt tools/packages-windows.txt | grep -v '^#' | sed '/^$/d')
tools/install-packages.sh "${packages[@]}"
phase_done "packages"

# The Linux build, named no Windows build yet: a tree configured before names
# the Windows builds' test copies, which need not be there now.
tools/setup.sh build -DSORVANE_WINDOWS_SCR=
phase_done "Linux build"

# The Linux tests, while the Windows builds compile.
linux_log=build/linux-tests.log
ctest --test-dir build -j"$test_jobs" -LE wine --output-on-failure >"$linux_log" 2>&1 &
linux_tests=$!
windows_log=build/windows-build.log
if ! nice tools/build-windows.sh >"$windows_log" 2>&1; then
    cat "$windows_log"
    kill "$linux_tests" 2>/dev/null || true
    exit 1
fi
phase_done "Windows builds (beside the Linux tests)"
linux_status=0
wait "$linux_tests" || linux_status=$?
cat "$linux_log"
phase_done "the rest of the Linux tests"
[ "$linux_status" -eq 0 ] || exit "$linux_status"

# The Windows builds' tests under Wine, built now: the 32-bit build's (and its
# picture renderer's) run with a loader that runs 32-bit programs here, under
# an emulator where the kernel cannot (tools/deps/wine32-loader.sh).
wine32_loader=$(tools/deps/wine32-loader.sh)
cmake -S . -B build \
    "-DSORVANE_WINDOWS_SCR=$PWD/build-windows-x86_64/sorvane.scr;$PWD/build-windows/sorvane.scr" \
    -DSORVANE_WINE32_LOADER="$wine32_loader" >/dev/null
cmake --build build -j"$jobs"
phase_done "Wine tests' build"

# The sanitizer build compiles while the Wine tests run.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSORVANE_WERROR=ON -DSORVANE_SANITIZE=ON \
    -DSORVANE_BENCH=OFF -DSORVANE_ALLEGRO_PREFIX="$(tools/deps/allegro-linux.sh)" >/dev/null
sanitize_log=build-sanitize/build.log
nice cmake --build build-sanitize -j"$jobs" >"$sanitize_log" 2>&1 &
sanitize_build=$!

# The Windows builds, run for real under Wine: each test on its own Xvfb with
# its own copy of its build's Wine prefix, made for the run. Where the 32-bit
# build runs under an emulator, only a subset of its tests runs (see
# tests/wine/CMakeLists.txt).
ctest --test-dir build -j"$wine_test_jobs" -L wine -LE emulated-whole --output-on-failure
phase_done "Wine tests"

if ! wait "$sanitize_build"; then
    cat "$sanitize_log"
    exit 1
fi
phase_done "the rest of the sanitizer build"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize -L unit -j"$jobs" --output-on-failure
build/bench/frame_bench
phase_done "sanitizer tests and the frame benchmark"
echo "How long each phase took:"
printf '%s' "$phase_times"
echo "All tests passed."
