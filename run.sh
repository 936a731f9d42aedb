#!/usr/bin/env bash
# Builds a release build (the program, the sample disc's writer and the network relay beside them), writes the
# sample disc when it is missing or older than its writer (and the sample's memory card when it is missing), and
# runs the engine program headless on it (arguments go to snowvale).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
snow_install_deps run

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSNOW_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target snowvale snow_sample_disc snow_net_relay

disc="$build/sample_disc"
writer="$build/tools/sampledisc/snow_sample_disc"
if [ ! -f "$disc/CONTENTS.txt" ] || [ "$writer" -nt "$disc/CONTENTS.txt" ]; then
    rm -rf "$disc"
    "$writer" "$disc"
fi
# The sample's saves stay in the build folder, on a memory card that starts with the sample's two profiles.
home="$PWD/$build/sample_home"
if [ ! -d "$home/snowvale" ]; then
    "$writer" "$home/snowvale" --card
fi
XDG_DATA_HOME="$home" exec "$build/app/snowvale" "$@"
