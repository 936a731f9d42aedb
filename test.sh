#!/usr/bin/env bash
# Installs what is missing and runs the whole suite twice: once in a clang build with
# AddressSanitizer and UndefinedBehaviorSanitizer, whose pools poison what they free, that also builds and
# smoke-runs every fuzz target,
# and once under ThreadSanitizer (the first race fails the run). Both legs must pass the same tests.
# The exit code is the suite's.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
snow_install_deps test

jobs=$(nproc)
status=0
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-25G}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

# Runs one leg: configure, build, run every test; results land in <build>/test-results/. A compiler warning
# fails the leg's build (the packages' headers are system headers, whose warnings the compiler keeps quiet).
leg()
{
    local build=$1
    shift
    cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DSNOW_BUILD_TESTS=ON \
        -DSNOW_BUILD_BENCH=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" >/dev/null
    rm -rf "$build/test-results"
    cmake --build "$build" -j "$jobs" || return 1
    ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 || return 1
}

leg build/asan -DSNOW_SANITIZE=ON -DSNOW_POISON_POOLS=ON -DSNOW_BUILD_FUZZ=ON || status=1
leg build/tsan -DSNOW_SANITIZE_THREAD=ON || status=1

# The same tests must pass under both sanitizers.
scripts/compare_legs.sh build/asan/test-results build/tsan/test-results || status=1
exit $status
