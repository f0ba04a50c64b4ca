#!/usr/bin/env bash
# A network that drops UDP: in a network namespace of this test's own, a firewall rule drops every
# datagram to the relay's ENet port. Two headless games on --relay-transport auto get no answer over
# ENet, fall back to the relay's WebSocket way in and play a whole game to the same end.
# Usage: relay_fallback_netns.sh GAME SERVER RELAY
set -u
game="$1"; server_bin="$2"; relay_bin="$3"
ns="sixdice-relayfallback-$$"
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    ip netns del "$ns" 2>/dev/null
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

[ "$(id -u)" = 0 ] || skip "network namespaces need root"
command -v nft >/dev/null || skip "nft (nftables) is missing"
ip netns add "$ns" 2>/dev/null || skip "cannot create network namespaces here"
ip -n "$ns" link set lo up
in_ns() { ip netns exec "$ns" "$@"; }

in_ns "$server_bin" --listen 127.0.0.1:0 --threads 1 >"$work/server.out" 2>&1 & pids+=($!)
in_ns "$relay_bin" --listen 127.0.0.1:0 --enet-listen 127.0.0.1:0 --websocket-listen 127.0.0.1:0 --threads 1 \
    >"$work/relay.out" 2>&1 & pids+=($!)
wait_for "$work/server.out" '"event":"listening"' 30 || fail "the match-maker did not start"
wait_for "$work/relay.out" '"event":"listening"' 30 || fail "the relay did not start"
server_url="http://$(grep -o '"address":"127.0.0.1:[0-9]*' "$work/server.out" | head -1 | cut -d'"' -f4)/"
relay_url="http://$(grep -o '"http":"127.0.0.1:[0-9]*' "$work/relay.out" | head -1 | cut -d'"' -f4)/"
enet_port="$(grep -o '"enet":"127.0.0.1:[0-9]*' "$work/relay.out" | head -1 | grep -o '[0-9]*$')"

in_ns nft add table inet sixdice || skip "nftables does not work here"
in_ns nft add chain inet sixdice out '{ type filter hook output priority 0; }'
in_ns nft add rule inet sixdice out udp dport "$enet_port" drop

for side in first second; do
    mkdir -p "$work/$side"
    in_ns "$game" --headless --autoplay --internet --server "$server_url" --relay "$relay_url" \
        --relay-transport auto --data-dir "$work/$side" >"$work/$side.out" 2>"$work/$side.log" & pids+=($!)
done

for side in first second; do
    wait_for "$work/$side.log" "way in did not answer" 120 || fail "$side did not give up on ENet"
    wait_for "$work/$side.log" "Joined the relay match as .* over WebSocket" 60 || fail "$side did not join over WebSocket"
done
for side in first second; do
    wait_for "$work/$side.out" '"winner"' 900 || fail "$side did not finish its game"
done
first_winner="$(grep -o '"winner":"[^"]*"' "$work/first.out")"
second_winner="$(grep -o '"winner":"[^"]*"' "$work/second.out")"
[ "$first_winner" = "$second_winner" ] || fail "the two sides disagree: $first_winner, $second_winner"
echo "Both games fell back to WebSocket and agree: $first_winner"
grep -h "way in did not answer" "$work/first.log" "$work/second.log"
exit 0
