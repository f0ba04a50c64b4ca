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

# shellcheck source=service_bench.sh
. "$here/service_bench.sh"
start_redis

printf '%-8s %-6s %-7s %12s %9s %9s %8s\n' store mode threads "requests/s" p50 p99 errors
for store in memory "redis://127.0.0.1:$redis_port"; do
    for threads in 1 "$cores"; do
        for mode in fresh steady; do
            redis-cli -p "$redis_port" FLUSHALL >/dev/null
            start_server --threads "$threads" --store "$store"
            wrk_threads=$(( threads < 4 ? 2 : 4 ))
            out="$(wrk -t "$wrk_threads" -c "$connections" -d "${seconds}s" --latency -s "$here/checkin.lua" \
                "http://127.0.0.1:$port/check-in" -- "$mode")"
            stop_server
            rps="$(awk '/Requests\/sec/ {print $2}' <<<"$out")"
            p50="$(awk '$1=="50%" {print $2}' <<<"$out")"
            p99="$(awk '$1=="99%" {print $2}' <<<"$out")"
            errors="$(awk '/Non-2xx/ {print $NF}' <<<"$out")"
            printf '%-8s %-6s %-7s %12s %9s %9s %8s\n' "${store%%:*}" "$mode" "$threads" "$rps" "$p50" "$p99" \
                "${errors:-0}"
        done
    done
done
