#!/usr/bin/env python3
"""Sums up relay_meter.py's lines: bytes and datagrams a second through the relay (both games, both
ways) while transform snapshots flow, and in the pauses of at least 0.3 s without one (dice resting),
there split into keep-alives, ENet acknowledgements and game messages.

usage: relay_traffic.py METER.jsonl
"""
import collections
import json
import sys

SNAPSHOT = "msg8"
PAUSE_SECONDS = 0.3
EDGE_SECONDS = 0.05  # the snapshots' own acknowledgements trail them by a frame or so


def main():
    datagrams = [json.loads(line) for line in open(sys.argv[1])]
    if not datagrams:
        sys.exit("no traffic recorded")
    snapshots = [d["t"] for d in datagrams if d["c"].get(SNAPSHOT)]
    pauses = [(a, b) for a, b in zip(snapshots, snapshots[1:]) if b - a >= PAUSE_SECONDS]
    resting = sum(b - a - 2 * EDGE_SECONDS for a, b in pauses)
    span = datagrams[-1]["t"] - datagrams[0]["t"]
    flying = collections.Counter()
    rest = collections.Counter()
    for d in datagrams:
        inside = any(a + EDGE_SECONDS < d["t"] < b - EDGE_SECONDS for a, b in pauses)
        target = rest if inside else flying
        target["bytes"] += d["n"]
        target["datagrams"] += 1
        target["snapshot bytes"] += d["c"].get(SNAPSHOT + "_bytes", 0)
        target["snapshots"] += d["c"].get(SNAPSHOT, 0)
        if inside:
            c = d["c"]
            payload = any(k.startswith("msg") for k in c)
            kind = "game messages" if payload else "keep-alives (pings)" if c.get("ping") else "ENet acknowledgements"
            rest[kind] += d["n"]
    moving = max(span - resting, 1e-9)
    print("into and out of the relay, both games: %.1f s recorded" % span)
    print("  snapshots flowing (%.1f s): %.0f B/s, %.1f datagrams/s; snapshots %.0f B/s, %.1f a second"
          % (moving, flying["bytes"] / moving, flying["datagrams"] / moving, flying["snapshot bytes"] / moving,
             flying["snapshots"] / moving))
    if resting > 0:
        print("  resting pauses (%d, %.1f s): %.0f B/s, %.1f datagrams/s"
              % (len(pauses), resting, rest["bytes"] / resting, rest["datagrams"] / resting))
        for kind in ("keep-alives (pings)", "ENet acknowledgements", "game messages"):
            print("    %-24s %6.0f B/s" % (kind, rest[kind] / resting))


if __name__ == "__main__":
    main()
