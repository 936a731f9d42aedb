#!/bin/sh
# Two snowvale processes form a session on the loopback address with the seeded relay between them: a host on a
# free port waits for its client, the relay drops, delays, reorders and repeats datagrams, the client joins
# through it. The outputs land in PREFIX_host.out, PREFIX_client.out and PREFIX_relay.out. Exits 0 when the host
# ran its frames and ended cleanly and the client ended with the expected status.
#   SessionRun.sh SNOWVALE RELAY DISC PREFIX CLIENT_STATUS
snowvale=$1
relay=$2
disc=$3
out=$4
expected=$5
rm -f "${out}_host.out" "${out}_client.out" "${out}_relay.out"

# Prints the port FILE names after TEXT once it appears, waiting up to TENTHS tenths of a second.
port_after() {
    for i in $(seq 1 "$3"); do
        found=$(sed -n "s/.*$2 127\.0\.0\.1:\([0-9][0-9]*\).*/\1/p" "$1")
        [ -n "$found" ] && echo "$found" && return 0
        sleep 0.1
    done
}

"$snowvale" /disc="$disc" /server /net_port=0 /net_wait=240 /frames=120 > "${out}_host.out" 2>&1 &
host=$!
port=$(port_after "${out}_host.out" "network: hosting on" 2400)
if [ -z "$port" ]; then
    kill "$host" 2> /dev/null
    cat "${out}_host.out"
    echo "the host printed no port"
    exit 1
fi

"$relay" "$port" --seed 5 --drop 10 --duplicate 5 --reorder 10 --delay 0-30 --seconds 600 > "${out}_relay.out" 2>&1 &
relaypid=$!
relayport=$(port_after "${out}_relay.out" "clients send to" 100)

# Played on well past the host's end (frames at 30 a second at the most), so that a close the relay drops still
# ends the client's session by its ten-second time-out before the client's own end.
"$snowvale" /disc="$disc" /connect=127.0.0.1 /net_port="$relayport" /frames=600 > "${out}_client.out" 2>&1
client_status=$?
wait "$host"
host_status=$?
kill "$relaypid" 2> /dev/null
wait "$relaypid" 2> /dev/null

echo "---- host (status $host_status)"
cat "${out}_host.out"
echo "---- client (status $client_status)"
cat "${out}_client.out"
echo "---- relay"
cat "${out}_relay.out"
[ "$host_status" -eq 0 ] && [ "$client_status" -eq "$expected" ]
