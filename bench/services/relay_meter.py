#!/usr/bin/env python3
"""Stands in front of sixdice-relay's ENet port and forwards every datagram both ways, writing one JSON
line per datagram: time, direction, size, and what is inside (ENet commands, and on the game channels
our messages by type and remote call id). relay_traffic.py sums the lines up.

usage: relay_meter.py LISTEN_IP PORT RELAY_IP RELAY_PORT OUT.jsonl
"""
import json
import select
import socket
import sys
import time

# ENet protocol command numbers, names, and the size of each command's header.
COMMANDS = {1: ("ack", 8), 2: ("connect", 48), 3: ("verify", 44), 4: ("disconnect", 8), 5: ("ping", 4),
            6: ("reliable", 6), 7: ("unreliable", 8), 8: ("fragment", 24), 9: ("unsequenced", 8),
            10: ("bandwidth", 12), 11: ("throttle", 16), 12: ("unreliableFragment", 24)}
HEADER_SENT_TIME = 0x8000


def packed(data, i):
    value, shift = 0, 0
    while i < len(data):
        byte = data[i]
        i += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, i
    return None, i


def count(tally, key, amount=1):
    tally[key] = tally.get(key, 0) + amount


def messages(payload, tally):
    """Our framing: each message is its packed length, then its packed type (6 command, 7 call)."""
    i = 0
    while i < len(payload):
        length, start = packed(payload, i)
        if length is None:
            return
        kind, after = packed(payload, start)
        count(tally, "msg%s" % kind)
        count(tally, "msg%s_bytes" % kind, length + start - i)
        if kind in (6, 7):
            _, after = packed(payload, after)  # net id
            call, _ = packed(payload, after)
            if call is not None:
                count(tally, "call%08x" % call)
        i = start + length


def classify(datagram):
    tally = {}
    if len(datagram) < 2:
        return tally
    i = 4 if (datagram[0] << 8 | datagram[1]) & HEADER_SENT_TIME else 2
    while i + 4 <= len(datagram):
        number = datagram[i] & 0x0F
        channel = datagram[i + 1]
        if number not in COMMANDS:
            return tally
        name, size = COMMANDS[number]
        length = 0
        if number == 6:
            length = datagram[i + 4] << 8 | datagram[i + 5]
        elif number in (7, 8, 9, 12):
            length = datagram[i + 6] << 8 | datagram[i + 7]
        count(tally, name)
        if length and channel < 2:
            messages(datagram[i + size:i + size + length], tally)
        i += size + length
    return tally


def main():
    listen_ip, port, relay_ip, relay_port, out = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), sys.argv[5]
    front = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    front.bind((listen_ip, port))
    upstream = {}  # game address -> socket towards the relay
    game_of = {}
    with open(out, "w", buffering=1) as log:
        def record(direction, datagram):
            log.write(json.dumps({"t": round(time.time(), 4), "d": direction, "n": len(datagram),
                                  "c": classify(datagram)}) + "\n")
        while True:
            ready, _, _ = select.select([front] + list(upstream.values()), [], [], 0.5)
            for sock in ready:
                if sock is front:
                    datagram, game = front.recvfrom(65536)
                    if game not in upstream:
                        towards = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                        towards.bind((relay_ip, 0))
                        upstream[game], game_of[towards] = towards, game
                    upstream[game].sendto(datagram, (relay_ip, relay_port))
                    record("up", datagram)
                else:
                    datagram, _ = sock.recvfrom(65536)
                    front.sendto(datagram, game_of[sock])
                    record("down", datagram)


if __name__ == "__main__":
    main()
