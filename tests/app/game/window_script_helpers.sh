# Sourced by the scripts that drive game windows under Xvfb: a work folder and the processes started,
# both cleaned up on exit, and waits on log lines.
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

wait_for() {  # FILE PATTERN SECONDS
    for _ in $(seq $(( $3 * 20 ))); do
        grep -q -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.05
    done
    echo "timed out waiting for \"$2\" in $1"; tail -n 20 "$1"; return 1
}
# Clicks once a second until the click's effect shows in the log: a page may still be sliding in.
click_until() {  # DISPLAY X Y FILE PATTERN SECONDS
    for _ in $(seq "$6"); do
        DISPLAY="$1" xdotool mousemove "$2" "$3" click 1
        for _ in $(seq 20); do
            grep -q -- "$5" "$4" && return 0
            sleep 0.05
        done
    done
    echo "no \"$5\" after clicking ($2,$3) on $1"; tail -n 20 "$4"; return 1
}
# The match-maker and the relay on loopback, each on a port of its own choosing: sets server_url,
# relay_url and relay_pid.
start_services() {  # SERVER_BINARY RELAY_BINARY
    "$1" --listen 127.0.0.1:0 --threads 1 >"$work/server.out" 2>&1 & pids+=($!)
    "$2" --listen 127.0.0.1:0 --enet-listen 127.0.0.1:0 --threads 1 >"$work/relay.out" 2>&1 & pids+=($!)
    relay_pid=$!
    wait_for "$work/server.out" '"event":"listening"' 30
    wait_for "$work/relay.out" '"event":"listening"' 30
    server_url="http://$(grep -o '"address":"127.0.0.1:[0-9]*' "$work/server.out" | head -1 | cut -d'"' -f4)/"
    relay_url="http://$(grep -o '"http":"127.0.0.1:[0-9]*' "$work/relay.out" | head -1 | cut -d'"' -f4)/"
}
