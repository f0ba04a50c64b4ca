#!/usr/bin/env bash
# Check-in latency of one sixdice-server at fixed offered rates: p50/p99/p99.9 in ms, new and known players,
# memory and Redis stores, a fresh server per run.
# Usage: bench/services/checkin_latency.sh [BUILD_DIR] [SECONDS] [RATES...]   (SERVER=path overrides the binary)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build/release}" && pwd)"
seconds="${2:-10}"
shift $(( $# > 2 ? 2 : $# ))
rates=("$@")
[ ${#rates[@]} -gt 0 ] || rates=(5000 20000 40000)
server="${SERVER:-$build/services/matchmaker/sixdice-server}"
load="$build/bench/services/checkin_load"
threads="${THREADS:-4}"
connections="${CONNECTIONS:-8}"

pids=()
server_pid=""
cleanup() {
    for pid in "${pids[@]}" $server_pid; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

start_server() {
    local log
    log="$(mktemp)"
    "$server" --listen 127.0.0.1:0 "$@" >"$log" 2>&1 &
    server_pid=$!
    for _ in $(seq 100); do
        if grep -q "listening on" "$log"; then
            port="$(grep -o 'listening on [0-9.]*:[0-9]*' "$log" | cut -d: -f2)"
            return
        fi
        sleep 0.05
    done
    echo "server did not start: $(cat "$log")" >&2
    exit 1
}

redis_port="$(free_port)"
redis_log="$(mktemp)"
redis-server --port "$redis_port" --bind 127.0.0.1 --save '' --appendonly no >"$redis_log" 2>&1 &
pids+=($!)
until grep -q "Ready to accept connections" "$redis_log"; do sleep 0.05; done

echo "server threads $threads, $connections connections, ${seconds}s per run; latency in ms"
printf '%-8s %-6s %9s %9s %8s %8s %8s %8s %7s\n' store mode rate requests p50 p99 p99.9 max errors
for store in memory "redis://127.0.0.1:$redis_port"; do
    for mode in fresh known; do
        for rate in "${rates[@]}"; do
            redis-cli -p "$redis_port" FLUSHALL >/dev/null
            start_server --threads "$threads" --store "$store"
            printf '%-8s ' "${store%%:*}"
            "$load" --port "$port" --rate "$rate" --seconds "$seconds" --connections "$connections" \
                --mode "$mode" || true
            kill "$server_pid"
            wait "$server_pid" 2>/dev/null || true
            server_pid=""
        done
    done
done
