#!/usr/bin/env bash
# Sets up, builds and runs every test: the Windows build first (its frames
# are compared with the Linux build's under Wine), then unit and end-to-end
# tests (each end-to-end test starts its own Xvfb), then the Windows build's
# end-to-end tests under Wine, then the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the frame benchmark,
# which fails if the frame loop allocates.
set -euo pipefail
cd "$(dirname "$0")/.."
# The Windows build first: a build tree configured before names its test
# copies, which must then be there.
tools/build-windows.sh
tools/setup.sh

jobs="$(nproc)"

# The sanitizer build compiles while the end-to-end tests, which mostly wait
# on their X servers, run beside it.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSORVANE_WERROR=ON -DSORVANE_SANITIZE=ON \
    -DSORVANE_BENCH=OFF -DSORVANE_ALLEGRO_PREFIX="$(tools/deps/allegro-linux.sh)" >/dev/null
sanitize_log=build-sanitize/build.log
nice cmake --build build-sanitize -j"$jobs" >"$sanitize_log" 2>&1 &
sanitize_build=$!

ctest --test-dir build -j"$jobs" -LE wine --output-on-failure

# The Windows build, run for real under Wine: each test on its own Xvfb with
# its own copy of one Wine prefix made for the run. Where 32-bit programs
# cannot run, the same sources built for 64-bit Windows stand in.
scr="$PWD/build-windows/sorvane.scr"
/usr/lib/wine/wine --version >/dev/null 2>&1 || scr="$PWD/build-windows-x86_64/sorvane.scr"
# The installer is a 32-bit program, run through a loader that runs those here
# (none: its tests say they skipped).
wine32_loader=$(tools/deps/wine32-loader.sh) || wine32_loader=""
cmake -S . -B build -DSORVANE_WINDOWS_SCR="$scr" -DSORVANE_WINE32_LOADER="$wine32_loader" >/dev/null
cmake --build build -j"$jobs"
# Wine's DirectInput now and then misses an input on a busy machine (a
# button held for 200 ms, seen once in many runs): a test that fails is run
# once more, and fails the suite only when it fails again.
ctest --test-dir build -j"$jobs" -L wine --output-on-failure --repeat until-pass:2

if ! wait "$sanitize_build"; then
    cat "$sanitize_log"
    exit 1
fi
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize -L unit -j"$jobs" --output-on-failure

build/bench/frame_bench
echo "All tests passed."
