#!/usr/bin/env bash
# Resident memory of one sixdice-server (memory store) holding N players: new players check in at a fixed
# rate and stay seated for the run (a long expiry). Usage: bench/services/held_memory.sh [BUILD_DIR] [PLAYERS]
# Environment: SERVER (another sixdice-server binary).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build/release}" && pwd)"
players="${2:-100000}"
server="${SERVER:-$build/services/matchmaker/sixdice-server}"
load="$build/bench/services/checkin_load"
rate=10000

# shellcheck source=service_bench.sh
. "$here/service_bench.sh"

rss() { awk '/VmRSS/ {print $2}' "/proc/$server_pid/status"; }
start_server --threads 4 --expire-seconds 3600
before="$(rss)"
"$load" --port "$port" --rate "$rate" --seconds "$(( players / rate ))" --connections 8 --mode fresh >/dev/null
after="$(rss)"
echo "$players players held: $before kB before, $after kB after, $(( (after - before) * 1024 / players )) bytes a player"
stop_server
