#!/usr/bin/env bash
# sixdice-tool websocket against Debian's python3-websockets echo server on a free loopback port: the
# echo comes back; a port nobody serves ends in an error, with nothing sent. Debian's own interpreter:
# the package installs its module there, whatever python3 comes first on PATH.
set -euo pipefail
tool="$1"
work="$(mktemp -d)"
cleanup() {
    if [ -n "${server:-}" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

/usr/bin/python3 -u - >"$work/server.out" 2>"$work/server.err" <<'PY' &
import asyncio, websockets

async def echo(socket, path=None):
    async for message in socket:
        print("got", message, flush=True)
        await socket.send(message)
    print("closed", socket.close_code, flush=True)

async def main():
    async with websockets.serve(echo, "127.0.0.1", 0) as server:
        print("port", server.sockets[0].getsockname()[1], flush=True)
        await asyncio.Future()

asyncio.run(main())
PY
server=$!
for _ in $(seq 200); do
    grep -q '^port ' "$work/server.out" 2>/dev/null && break
    sleep 0.05
done
port="$(awk '/^port /{print $2}' "$work/server.out")"
[ -n "$port" ] || { echo "the echo server did not start"; cat "$work/server.err"; exit 1; }

reply="$("$tool" websocket --url "ws://127.0.0.1:$port/")"
echo "$reply"
expected='{"received":"{\"type\":\"Echo\",\"payload\":\"Why, hi there!\"}","url":"ws://127.0.0.1:'"$port"'/"}'
[ "$reply" = "$expected" ] || { echo "unexpected reply, wanted $expected"; exit 1; }
grep -q '^got {"type":"Echo","payload":"Why, hi there!"}$' "$work/server.out"

# The tool closed its socket once the echo was in: a normal close, not a dropped connection.
for _ in $(seq 100); do
    grep -q '^closed' "$work/server.out" && break
    sleep 0.05
done
grep -q '^closed 1000$' "$work/server.out" || { echo "the socket was not closed"; cat "$work/server.out"; exit 1; }
kill "$server"; wait "$server" 2>/dev/null || true; server=
free_port="$port"
if "$tool" websocket --url "ws://127.0.0.1:$free_port/" >"$work/refused.out" 2>"$work/refused.err"; then
    echo "a port nobody serves should fail"; exit 1
fi
grep -q '"received":null' "$work/refused.out"
grep -q 'Error: connect' "$work/refused.err"
echo ok
