#!/usr/bin/env python3
"""How long sixdice-server takes from SIGTERM to its exit, idle and under load, and whether every check-in the
store carried out got its reply. Usage: bench/services/drain.py [BUILD_DIR]"""
import json
import os
import socket
import subprocess
import sys
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "build", "release")
server = os.path.join(build, "services", "matchmaker", "sixdice-server")


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def start(extra):
    process = subprocess.Popen([server, "--listen", "127.0.0.1:0", "--threads", "4"] + extra,
                               stdout=subprocess.PIPE, text=True)
    for line in process.stdout:
        event = json.loads(line)
        if event["event"] == "listening":
            return process, int(event["address"].rsplit(":", 1)[1])
    raise SystemExit("the server did not start")


def stop(process):
    started = time.monotonic()
    process.terminate()
    process.wait()
    return time.monotonic() - started


def idle(connections, rounds=5):
    times = []
    for _ in range(rounds):
        process, port = start([])
        held = []
        for _ in range(connections):
            s = socket.create_connection(("127.0.0.1", port))
            s.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n")
            s.recv(4096)
            held.append(s)
        times.append(stop(process))
        for s in held:
            s.close()
    times.sort()
    print("idle, %4d keep-alive connections: SIGTERM to exit median %.1f ms, worst %.1f ms"
          % (connections, times[len(times) // 2] * 1000, times[-1] * 1000))


def check_in(sock, player):
    body = "playerId=%s&netcodeVersion=1" % player
    sock.sendall(("POST /check-in HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                  "Content-Length: %d\r\n\r\n%s" % (len(body), body)).encode())
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            return None
        data += chunk
    head, _, rest = data.partition(b"\r\n\r\n")
    length = int([l for l in head.split(b"\r\n") if l.lower().startswith(b"content-length")][0].split(b":")[1])
    while len(rest) < length:
        chunk = sock.recv(65536)
        if not chunk:
            return None
        rest += chunk
    return head


def busy(clients=32, seconds=1.5):
    redis_port = free_port()
    redis = subprocess.Popen(["redis-server", "--port", str(redis_port), "--bind", "127.0.0.1", "--save", "",
                              "--appendonly", "no"], stdout=subprocess.DEVNULL)
    while subprocess.call(["redis-cli", "-p", str(redis_port), "ping"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL) != 0:
        time.sleep(0.05)
    process, port = start(["--store", "redis://127.0.0.1:%d" % redis_port, "--expire-seconds", "120"])
    answered, unanswered, lock, done = [], [], threading.Lock(), threading.Event()

    def client(index):
        sock, n = None, 0
        while not done.is_set():
            try:
                sock = sock or socket.create_connection(("127.0.0.1", port))
            except OSError:
                return
            player = "drain-%d-%d" % (index, n)
            n += 1
            try:
                head = check_in(sock, player)
            except OSError:
                head = None
            with lock:
                (answered if head and head.startswith(b"HTTP/1.1 200") else unanswered).append(player)
            if head is None or b"connection: close" in head.lower():
                sock.close()
                sock = None

    threads = [threading.Thread(target=client, args=(i,)) for i in range(clients)]
    for t in threads:
        t.start()
    time.sleep(seconds)
    took = stop(process)
    done.set()
    for t in threads:
        t.join()
    held = int(subprocess.check_output(["redis-cli", "-p", str(redis_port), "eval",
                                        "return #redis.call('keys', 'sixdice:p:*')", "0"]).strip())
    redis.terminate()
    drained = [l for l in process.stdout.read().splitlines() if '"drained"' in l]
    print("under load, %d clients on Redis: SIGTERM to exit %.1f ms; %d check-ins answered, %d players the store "
          "holds, %d requests unanswered (sent on a connection the drain closed before reading them)"
          % (clients, took * 1000, len(answered), held, len(unanswered)))
    print("  " + (drained[0] if drained else "no drained line"))


idle(0)
idle(200)
busy()
