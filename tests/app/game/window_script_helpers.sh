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
# relay_url and relay_pid. Arguments after the two binaries go to the relay.
start_services() {  # SERVER_BINARY RELAY_BINARY [RELAY_ARGUMENT...]
    local server="$1" relay="$2"
    shift 2
    "$server" --listen 127.0.0.1:0 --threads 1 >"$work/server.out" 2>&1 & pids+=($!)
    "$relay" --listen 127.0.0.1:0 --enet-listen 127.0.0.1:0 "$@" --threads 1 >"$work/relay.out" 2>&1 & pids+=($!)
    relay_pid=$!
    wait_for "$work/server.out" '"event":"listening"' 30
    wait_for "$work/relay.out" '"event":"listening"' 30
    server_url="http://$(grep -o '"address":"127.0.0.1:[0-9]*' "$work/server.out" | head -1 | cut -d'"' -f4)/"
    relay_url="http://$(grep -o '"http":"127.0.0.1:[0-9]*' "$work/relay.out" | head -1 | cut -d'"' -f4)/"
}
# Windows a and b of the game, each on a virtual display of its own, at the menu and pointed at the
# services: sets displays[a|b] and game_pids[a|b]; each game logs to $work/a.log or b.log.
start_windows() {  # GAME_BINARY
    declare -gA displays game_pids
    local side
    for side in a b; do
        Xvfb -displayfd 3 -screen 0 540x960x24 -nolisten tcp 3>"$work/display.$side" >/dev/null 2>&1 & pids+=($!)
        wait_for "$work/display.$side" "[0-9]" 30
        displays[$side]=":$(head -1 "$work/display.$side")"
        mkdir -p "$work/$side"
        DISPLAY="${displays[$side]}" "$1" --show-page menu --server "$server_url" --relay "$relay_url" \
            --data-dir "$work/$side" --screenshot "$work/$side.png" >"$work/$side.out" 2>"$work/$side.log" &
        pids+=($!); game_pids[$side]=$!
    done
}
