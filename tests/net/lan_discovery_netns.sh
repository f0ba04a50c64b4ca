#!/bin/bash
# Two devices on one private LAN: network namespaces joined by a veth pair. The joining device must
# hear the host's announcement, connect to the address it came from, and the game must start.
# Usage: lan_discovery_netns.sh SIXDICE_NETPLAY_BINARY
set -u
BINARY="$1"
SUFFIX="$$"
HOST_NS="sixdice-host-$SUFFIX"
JOIN_NS="sixdice-join-$SUFFIX"
WORK="$(mktemp -d)"

cleanup() {
    [ -n "${HOST_PID:-}" ] && kill -9 "$HOST_PID" 2>/dev/null
    [ -n "${JOIN_PID:-}" ] && kill -9 "$JOIN_PID" 2>/dev/null
    ip netns del "$HOST_NS" 2>/dev/null
    ip netns del "$JOIN_NS" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

skip() {
    echo "SKIPPED: $1"
    exit 77
}

[ "$(id -u)" = 0 ] || skip "network namespaces need root"
command -v ip >/dev/null || skip "the ip command (iproute2) is missing"
ip netns add "$HOST_NS" 2>/dev/null || skip "cannot create network namespaces here"
ip netns add "$JOIN_NS" || skip "cannot create a second network namespace"
ip link add "sdh$SUFFIX" type veth peer name "sdj$SUFFIX" 2>/dev/null || skip "cannot create a veth pair"
ip link set "sdh$SUFFIX" netns "$HOST_NS"
ip link set "sdj$SUFFIX" netns "$JOIN_NS"
ip -n "$HOST_NS" addr add 10.77.0.1/24 broadcast 10.77.0.255 dev "sdh$SUFFIX"
ip -n "$JOIN_NS" addr add 10.77.0.2/24 broadcast 10.77.0.255 dev "sdj$SUFFIX"
for ns in "$HOST_NS" "$JOIN_NS"; do
    ip -n "$ns" link set lo up
done
ip -n "$HOST_NS" link set "sdh$SUFFIX" up
ip -n "$JOIN_NS" link set "sdj$SUFFIX" up

ip netns exec "$JOIN_NS" "$BINARY" --headless --autoplay --join-lan >"$WORK/join.out" 2>"$WORK/join.err" &
JOIN_PID=$!
sleep 0.5
ip netns exec "$HOST_NS" "$BINARY" --headless --autoplay --host-lan >"$WORK/host.out" 2>"$WORK/host.err" &
HOST_PID=$!

# The game has started once both devices have seen the game set up; 60 s is far more than it needs.
for _ in $(seq 1 600); do
    if grep -q "OnReceivedBroadcast" "$WORK/join.err" && grep -q "All Connections Ready: True" "$WORK/host.err" &&
        grep -q "DoRoll for" "$WORK/host.err"; then
        echo "The joining device heard the announcement, connected and the game started"
        grep -m1 "OnReceivedBroadcast" "$WORK/join.err"
        exit 0
    fi
    sleep 0.1
done
echo "FAILED: no game started over the LAN"
echo "--- host"; tail -20 "$WORK/host.err"
echo "--- joining device"; tail -20 "$WORK/join.err"
exit 1
