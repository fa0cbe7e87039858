#!/usr/bin/env bash
# Sets up, builds and runs every test: unit and end-to-end tests (each
# end-to-end test starts its own Xvfb), then the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the frame benchmark,
# which fails if the frame loop allocates.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh

jobs="$(nproc)"
ctest --test-dir build -j"$jobs" --output-on-failure

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSORVANE_WERROR=ON -DSORVANE_SANITIZE=ON \
    -DSORVANE_BENCH=OFF -DSORVANE_ALLEGRO_PREFIX="$(tools/deps/allegro-linux.sh)" >/dev/null
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize -L unit -j"$jobs" --output-on-failure

build/bench/frame_bench
echo "All tests passed."
