#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs the whole suite; then smoke-runs the fuzz targets (clang) and runs the whole suite again
# under ThreadSanitizer. The exit code is the suite's.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
snow_install_deps test

jobs=$(nproc)
build=build/asan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DSNOW_SANITIZE=ON -DSNOW_BUILD_TESTS=ON -DSNOW_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300 || status=$?

# With clang: everything (tests included) must compile warning-free there too, and each fuzz
# target gets a bounded smoke run.
if command -v clang++ >/dev/null 2>&1; then
    fuzzbuild=build/fuzz
    cmake -S . -B "$fuzzbuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DSNOW_BUILD_TESTS=ON -DSNOW_BUILD_FUZZ=ON >/dev/null
    cmake --build "$fuzzbuild" -j "$jobs" || status=$?
    ctest --test-dir "$fuzzbuild" -L fuzz --output-on-failure -j "$jobs" --timeout 600 || status=$?
fi

# ThreadSanitizer: every test again, in a build of its own (tests only, no benchmarks); the first
# race fails the run.
tsanbuild=build/tsan
cmake -S . -B "$tsanbuild" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DSNOW_SANITIZE_THREAD=ON -DSNOW_BUILD_TESTS=ON -DSNOW_BUILD_BENCH=OFF >/dev/null
cmake --build "$tsanbuild" -j "$jobs" || status=$?
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir "$tsanbuild" --output-on-failure -j "$jobs" --timeout 300 || status=$?
exit $status
