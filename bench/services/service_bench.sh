# Sourced by the services' bench scripts: a private redis-server and sixdice-server runs on free ports,
# all stopped when the script exits.
pids=()
server_pid=""
cleanup() {
    for pid in "${pids[@]}" $server_pid; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# Starts "$server" with the given arguments; sets server_pid and port.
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

stop_server() {
    kill "$server_pid"
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
}

# Starts redis-server; sets redis_port.
start_redis() {
    local log
    redis_port="$(free_port)"
    log="$(mktemp)"
    redis-server --port "$redis_port" --bind 127.0.0.1 --save '' --appendonly no >"$log" 2>&1 &
    pids+=($!)
    until grep -q "Ready to accept connections" "$log"; do sleep 0.05; done
}
