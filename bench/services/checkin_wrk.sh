#!/usr/bin/env bash
# Check-ins per second and latency of one sixdice-server under wrk (keep-alive), memory and Redis stores,
# one thread and every core. Usage: bench/services/checkin_wrk.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build/release}" && pwd)"
seconds="${2:-10}"
server="$build/services/matchmaker/sixdice-server"
cores="$(nproc)"
connections=64

pids=()
server_pid=""
cleanup() {
    for pid in "${pids[@]}" $server_pid; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# Starts the server with the given arguments; sets server_pid and port.
start_server() {
    local log
    log="$(mktemp)"
    "$server" --listen 127.0.0.1:0 "$@" >"$log" 2>&1 &
    server_pid=$!
    for _ in $(seq 100); do
        if grep -q '"event":"listening"' "$log"; then
            port="$(grep -o '"address":"[0-9.]*:[0-9]*' "$log" | cut -d: -f3)"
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

printf '%-8s %-6s %-7s %12s %9s %9s %8s\n' store mode threads "requests/s" p50 p99 errors
for store in memory "redis://127.0.0.1:$redis_port"; do
    for threads in 1 "$cores"; do
        for mode in fresh steady; do
            redis-cli -p "$redis_port" FLUSHALL >/dev/null
            start_server --threads "$threads" --store "$store"
            wrk_threads=$(( threads < 4 ? 2 : 4 ))
            out="$(wrk -t "$wrk_threads" -c "$connections" -d "${seconds}s" --latency -s "$here/checkin.lua" \
                "http://127.0.0.1:$port/check-in" -- "$mode")"
            kill "$server_pid"
            wait "$server_pid" 2>/dev/null || true
            rps="$(awk '/Requests\/sec/ {print $2}' <<<"$out")"
            p50="$(awk '$1=="50%" {print $2}' <<<"$out")"
            p99="$(awk '$1=="99%" {print $2}' <<<"$out")"
            errors="$(awk '/Non-2xx/ {print $NF}' <<<"$out")"
            printf '%-8s %-6s %-7s %12s %9s %9s %8s\n' "${store%%:*}" "$mode" "$threads" "$rps" "$p50" "$p99" \
                "${errors:-0}"
        done
    done
done
