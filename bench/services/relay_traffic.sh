#!/usr/bin/env bash
# What one internet game puts through sixdice-relay: the match-maker, the relay and two headless games
# that autoplay each other on loopback, with relay_meter.py between the games and the relay's ENet port
# (the relay hands out 127.0.0.2, where the meter listens, and itself listens on 127.0.0.1).
# Usage: bench/services/relay_traffic.sh [BUILD_DIR] [SECONDS] [SEED]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build/release}" && pwd)"
seconds="${2:-40}"
seed="${3:-7}"
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Waits for the start line in `log` and prints the port of its ADDR:PORT field `field`.
port_after() {
    local log=$1 field=$2 pattern='"event":"listening"'
    for _ in $(seq 100); do
        if grep -q "$pattern" "$log"; then
            grep -o "\"$field\":\"[0-9.]*:[0-9]*" "$log" | head -1 | sed 's/.*://'
            return
        fi
        sleep 0.1
    done
    echo "no \"$pattern\" in $log" >&2
    exit 1
}

"$build/services/matchmaker/sixdice-server" --listen 127.0.0.1:0 --threads 1 >"$work/server.log" 2>&1 &
pids+=($!)
"$build/services/relay/sixdice-relay" --listen 127.0.0.1:0 --enet-listen 127.0.0.1:0 --public-address 127.0.0.2 \
    --threads 1 >"$work/relay.log" 2>&1 &
pids+=($!)
server_port="$(port_after "$work/server.log" address)"
http_port="$(port_after "$work/relay.log" http)"
enet_port="$(port_after "$work/relay.log" enet)"
python3 "$here/relay_meter.py" 127.0.0.2 "$enet_port" 127.0.0.1 "$enet_port" "$work/meter.jsonl" &
pids+=($!)

games=()
for side in one two; do
    mkdir -p "$work/$side"
    "$build/src/app/game/sixdice" --headless --autoplay --internet --seed "$seed" --seconds "$seconds" \
        --server "http://127.0.0.1:$server_port/" --relay "http://127.0.0.1:$http_port/" \
        --data-dir "$work/$side" >"$work/$side.log" 2>&1 &
    games+=($!)
done
wait "${games[@]}" || true
tail -n 1 "$work/one.log"
python3 "$here/relay_traffic.py" "$work/meter.jsonl"
