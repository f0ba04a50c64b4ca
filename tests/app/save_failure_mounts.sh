#!/bin/bash
# The programs on a data folder that cannot take a save: a full disk (a tiny tmpfs filled up) and a
# read-only one (a read-only bind mount), each in a mount namespace of its own. Every run must say why on
# stderr and exit non-zero, and the files that were there stay as they were.
# The two-device game runs in a network namespace of its own, so its port is free.
# Usage: save_failure_mounts.sh SIXDICE_SIM_BINARY SIXDICE_GAME_BINARY SIXDICE_NETPLAY_BINARY
set -u
SIM="$1"
GAME="$2"
NETPLAY="$3"

if ! unshare -rmn true 2>/dev/null; then
    echo "SKIPPED: cannot make a mount and network namespace here"
    exit 77
fi

exec unshare -rmn bash -s "$SIM" "$GAME" "$NETPLAY" <<'INNER'
set -u
SIM="$1"
GAME="$2"
NETPLAY="$3"
FAILED=0
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# expect NAME EXPECTED_TEXT COMMAND...
expect() {
    local name="$1" text="$2"
    shift 2
    "$@" >"$WORK/out" 2>"$WORK/err"
    local status=$?
    if [ "$status" = 0 ]; then
        echo "FAIL $name: exit 0"
        FAILED=1
    elif ! grep -qF "$text" "$WORK/err"; then
        echo "FAIL $name: stderr lacks \"$text\":"
        tail -5 "$WORK/err"
        FAILED=1
    else
        echo "ok $name: exit $status, \"$text\""
    fi
}

FULL="$WORK/full"
mkdir -p "$FULL"
mount -t tmpfs -o size=64k tmpfs "$FULL" || { echo "SKIPPED: no tmpfs"; exit 77; }
printf '{"version":1,"name":"","playDiceIds":[],"diceCollection":[{"dieId":"classic","quantity":-1},{"dieId":"ocean","quantity":2}]}' >"$FULL/PlayerData.json"
cp "$FULL/PlayerData.json" "$WORK/PlayerData.before"
head -c 1000000 /dev/zero >"$FULL/filler" 2>/dev/null
expect "sim on a full disk" "sixdice-sim: Progress could not be saved: disk full" \
    "$SIM" --games 2 --seed 3 --data-dir "$FULL"
expect "headless game on a full disk" "sixdice: Progress could not be saved: disk full" \
    timeout 120 "$GAME" --headless --start quick --seconds 2 --data-dir "$FULL"
cmp -s "$FULL/PlayerData.json" "$WORK/PlayerData.before" || { echo "FAIL the player data changed"; FAILED=1; }

READ_ONLY="$WORK/read-only"
mkdir -p "$READ_ONLY"
cp "$WORK/PlayerData.before" "$READ_ONLY/PlayerData.json"
mount --bind "$READ_ONLY" "$READ_ONLY" && mount -o remount,ro,bind "$READ_ONLY" || { echo "SKIPPED: no read-only mount"; exit 77; }
expect "sim on a read-only disk" "sixdice-sim: Progress could not be saved: the disk is read-only" \
    "$SIM" --games 2 --seed 3 --data-dir "$READ_ONLY"
expect "headless game on a read-only disk" "sixdice: Progress could not be saved: the disk is read-only" \
    timeout 120 "$GAME" --headless --start quick --seconds 2 --data-dir "$READ_ONLY"

# A two-device game whose host keeps its files on the read-only disk: the game is played to its end,
# and the host's run fails with the reason.
ip link set lo up || { echo "SKIPPED: no loopback in the network namespace"; exit 77; }
mkdir -p "$WORK/client"
timeout 120 "$NETPLAY" --host --port 7777 --seed 3 --data-dir "$READ_ONLY" >"$WORK/host.out" 2>"$WORK/host.err" &
HOST=$!
for _ in $(seq 1 400); do
    ss -Hlun 'sport = :7777' | grep -q . && break
    kill -0 "$HOST" 2>/dev/null || break
    sleep 0.05
done
timeout 120 "$NETPLAY" --connect 127.0.0.1:7777 --seed 4 --data-dir "$WORK/client" >/dev/null 2>&1
CLIENT=$?
wait "$HOST"
HOST_STATUS=$?
if [ "$CLIENT" != 0 ] || ! grep -q '"winner"' "$WORK/host.out"; then
    echo "FAIL two-device game: client exit $CLIENT, host said $(cat "$WORK/host.out")"
    FAILED=1
elif [ "$HOST_STATUS" = 0 ] || ! grep -qF "sixdice-netplay: Progress could not be saved: the disk is read-only" "$WORK/host.err"; then
    echo "FAIL two-device host on a read-only disk: exit $HOST_STATUS"
    tail -5 "$WORK/host.err"
    FAILED=1
else
    echo "ok two-device host on a read-only disk: exit $HOST_STATUS, the game played to its end"
fi
exit $FAILED
INNER
