#!/usr/bin/env bash
# The relay behind nginx with TLS, as services/relay/deploy/nginx-relay.conf sets it up, on loopback with
# a certificate made here: the API answers over https (CORS included), and a game on WebSocket reaches the
# relay over wss, trusting only that certificate, and plays against a game on ENet.
# Usage: relay_tls_proxy_test.sh GAME SERVER RELAY EXAMPLE_CONF
set -u
game="$1"; server_bin="$2"; relay_bin="$3"; example="$4"
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
skip() { echo "SKIPPED: $1"; exit 77; }
fail() { echo "FAILED: $1"; for f in "$work"/*.log "$work"/*.out; do echo "--- $f"; tail -n 15 "$f"; done; exit 1; }
wait_for() {  # FILE PATTERN SECONDS
    for _ in $(seq $(( $3 * 20 ))); do
        grep -q -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

command -v nginx >/dev/null || skip "nginx is missing"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1" \
    -keyout "$work/relay.key" -out "$work/relay.pem" 2>/dev/null || fail "no certificate"

proxy_port="$(free_port)"
"$server_bin" --listen 127.0.0.1:0 --threads 1 >"$work/server.out" 2>&1 & pids+=($!)
"$relay_bin" --listen 127.0.0.1:0 --enet-listen 127.0.0.1:0 --websocket-listen 127.0.0.1:0 --threads 1 \
    --websocket-public-url "wss://127.0.0.1:$proxy_port/relay" --allow-origin https://play.example.org \
    >"$work/relay.out" 2>&1 & pids+=($!)
wait_for "$work/server.out" '"event":"listening"' 30 || fail "the match-maker did not start"
wait_for "$work/relay.out" '"event":"listening"' 30 || fail "the relay did not start"
server_url="http://$(grep -o '"address":"127.0.0.1:[0-9]*' "$work/server.out" | head -1 | cut -d'"' -f4)/"
api_port="$(grep -o '"http":"127.0.0.1:[0-9]*' "$work/relay.out" | head -1 | grep -o '[0-9]*$')"
ws_port="$(grep -o '"websocket":"127.0.0.1:[0-9]*' "$work/relay.out" | head -1 | grep -o '[0-9]*$')"

# The example as it ships, pointed at this test's ports, certificate and folders.
sed -e "s|listen 443 ssl;|listen 127.0.0.1:$proxy_port ssl;|" \
    -e "s|server_name relay.example.org;|server_name 127.0.0.1;|" \
    -e "s|/etc/ssl/certs/relay.example.org.pem|$work/relay.pem|" \
    -e "s|/etc/ssl/private/relay.example.org.key|$work/relay.key|" \
    -e "s|127.0.0.1:8090|127.0.0.1:$api_port|" -e "s|127.0.0.1:8091|127.0.0.1:$ws_port|" \
    "$example" >"$work/nginx.conf"
grep -q "$ws_port" "$work/nginx.conf" || fail "the example no longer has the relay's WebSocket upstream"
mkdir -p "$work/nginx"
nginx -p "$work/nginx" -c "$work/nginx.conf" -e "$work/nginx.log" \
    -g "daemon off; pid $work/nginx.pid; user root;" >"$work/nginx.out" 2>&1 & pids+=($!)
for _ in $(seq 200); do
    curl -s --cacert "$work/relay.pem" -o /dev/null "https://127.0.0.1:$proxy_port/" && break
    sleep 0.05
done

list='{"page":0,"pageSize":10,"nameFilter":"","filterOutPrivate":false,"eloScore":0,"domain":1}'
reply="$(curl -s --cacert "$work/relay.pem" -H 'Origin: https://play.example.org' -D "$work/headers" \
    -H 'Content-Type: application/json' -d "$list" "https://127.0.0.1:$proxy_port/match/list")"
[ "$reply" = '{"success":true,"text":"","matches":[]}' ] || fail "the API over https answered: $reply"
grep -qi '^access-control-allow-origin: https://play.example.org' "$work/headers" || fail "no CORS through the proxy"
relay_url="https://127.0.0.1:$proxy_port/"

mkdir -p "$work/websocket" "$work/enet"
# The WebSocket game trusts the test's certificate and nothing else; the API it reaches directly (its
# HTTP client keeps the system's certificates).
SSL_CERT_FILE="$work/relay.pem" "$game" --headless --autoplay --internet --server "$server_url" \
    --relay "http://127.0.0.1:$api_port/" --relay-transport websocket --data-dir "$work/websocket" \
    >"$work/websocket.out" 2>"$work/websocket.log" & pids+=($!)
"$game" --headless --autoplay --internet --server "$server_url" --relay "http://127.0.0.1:$api_port/" \
    --relay-transport enet --data-dir "$work/enet" >"$work/enet.out" 2>"$work/enet.log" & pids+=($!)
wait_for "$work/websocket.log" "Joined the relay match as .* over WebSocket" 120 || fail "no join over wss"
wait_for "$work/websocket.out" '"winner"' 900 || fail "the game over wss did not finish"
wait_for "$work/enet.out" '"winner"' 60 || fail "the game over ENet did not finish"
[ "$(grep -o '"winner":"[^"]*"' "$work/websocket.out")" = "$(grep -o '"winner":"[^"]*"' "$work/enet.out")" ] ||
    fail "the two sides disagree"
echo "A game over wss through nginx and one over ENet played to the same end"
exit 0
