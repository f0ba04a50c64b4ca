#!/usr/bin/env bash
# Check-in latency of one sixdice-server at fixed offered rates: p50/p99/p99.9 in ms, new and known players,
# memory and Redis stores, a fresh server per run.
# Usage: bench/services/checkin_latency.sh [BUILD_DIR] [SECONDS] [RATES...]
# Environment: SERVER (another sixdice-server binary), STORES ("memory redis"), THREADS (4), CONNECTIONS (8).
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
read -r -a stores <<<"${STORES:-memory redis}"

# shellcheck source=service_bench.sh
. "$here/service_bench.sh"
start_redis

echo "server threads $threads, $connections connections, ${seconds}s per run; latency in ms"
printf '%-8s %-6s %9s %9s %8s %8s %8s %8s %7s\n' store mode rate requests p50 p99 p99.9 max errors
for kind in "${stores[@]}"; do
    store="$kind"
    [ "$kind" = redis ] && store="redis://127.0.0.1:$redis_port"
    for mode in fresh known; do
        for rate in "${rates[@]}"; do
            redis-cli -p "$redis_port" FLUSHALL >/dev/null
            start_server --threads "$threads" --store "$store"
            printf '%-8s ' "${store%%:*}"
            "$load" --port "$port" --rate "$rate" --seconds "$seconds" --connections "$connections" \
                --mode "$mode" || true
            stop_server
        done
    done
done
