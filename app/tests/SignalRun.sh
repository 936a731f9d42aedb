#!/bin/sh
# Runs snowvale on DISC for far more map frames than it is given time for, writing its last frame to FRAME, and
# stops it with SIGTERM once its map has started. The output lands in OUT. Exits 0 when the program ended with
# 128 plus the signal (143) and wrote its frame file.
#   SignalRun.sh SNOWVALE DISC OUT FRAME
snowvale=$1
disc=$2
out=$3
frame=$4
rm -f "$out" "$frame"

"$snowvale" /disc="$disc" /frames=1000000 /dump_frame="$frame" > "$out" 2>&1 &
pid=$!
started=
for i in $(seq 1 3000); do
    if grep -q "^  map: " "$out"; then
        started=1
        break
    fi
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
if [ -z "$started" ]; then
    kill -KILL "$pid" 2> /dev/null
    wait "$pid"
    cat "$out"
    echo "the program's map did not start"
    exit 1
fi
kill -TERM "$pid"
wait "$pid"
status=$?
cat "$out"
if [ "$status" -ne 143 ]; then
    echo "the program exited with $status, not 143"
    exit 1
fi
if [ ! -s "$frame" ]; then
    echo "no frame was written to $frame"
    exit 1
fi
