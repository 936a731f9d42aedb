#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them all (or those matching $1).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
snow_install_deps test
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSNOW_BUILD_TESTS=OFF -DSNOW_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
for b in "$build"/bench/*Bench; do
    [ -x "$b" ] || continue
    if [ $# -gt 0 ] && [[ "$(basename "$b")" != *"$1"* ]]; then continue; fi
    echo "== $(basename "$b")"
    "$b" --benchmark_min_time=0.2
done
