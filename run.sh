#!/usr/bin/env bash
# Builds a release build and runs the engine program headless on the sample disc.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
snow_install_deps run

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSNOW_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target snowvale
exec "$build/game/core/snowvale" "$@"
