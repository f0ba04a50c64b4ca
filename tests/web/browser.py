"""Headless Debian Chromium driven over the DevTools protocol, and the site served on a free port.

Events reach the page the way a person's do: Input.dispatchTouchEvent and Input.dispatchMouseEvent
go through the browser's own input pipeline at pixels of the viewport.
"""
import argparse
import atexit
import base64
import json
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))


def chromium_path():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    raise SystemExit("FAIL: no chromium on PATH (scripts/install-deps --web installs it)")


class Site:
    """web/serve.py on 127.0.0.1 and a port of its own."""

    def __init__(self, root):
        if not os.path.exists(os.path.join(root, "sixdice.wasm")):
            raise SystemExit(f"FAIL: no browser build in {root} (cmake --build --preset web)")
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(SOURCE, "web", "serve.py"), "--root", root, "--listen", "127.0.0.1:0"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        # A test that fails on its way must not leave the server holding CTest's output open.
        atexit.register(self.process.kill)
        line = self.process.stdout.readline()
        if "serving " not in line:
            self.close()
            raise SystemExit(f"FAIL: the site did not start: {line!r}")
        self.url = line.split("serving ")[1].split()[0]

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=30)


class Browser:
    """One headless Chromium with a fresh profile; `profile` keeps one across restarts."""

    def __init__(self, profile=None, offline_after_load=False):
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="sixdice-chromium-")
        args = [chromium_path(), "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-default-browser-check", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--autoplay-policy=no-user-gesture-required",
                f"--user-data-dir={self.profile}", "--remote-debugging-port=0", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        atexit.register(self.process.kill)
        # The port comes from the line itself: DevToolsActivePort may be written only after it.
        port = None
        for line in self.process.stderr:
            found = re.search(r"DevTools listening on ws://[^:]+:(\d+)/", line)
            if found:
                port = int(found.group(1))
                break
        if port is None:
            raise SystemExit("FAIL: Chromium ended before it listened for DevTools")
        threading.Thread(target=self._drain, daemon=True).start()
        self.http = f"http://127.0.0.1:{port}"
        pages = json.load(urllib.request.urlopen(self.http + "/json/list"))
        page = next(p for p in pages if p["type"] == "page")
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=600, suppress_origin=True)
        self.next_id = 0
        self.events = queue.Queue()
        self.replies = {}
        self.console = []
        # Called with every console line that a wait reads, so a line that ends no wait still counts.
        self.watcher = None
        self.lock = threading.Lock()
        self.reply_ready = threading.Condition(self.lock)
        threading.Thread(target=self._read, daemon=True).start()
        self.send("Runtime.enable")
        self.send("Page.enable")

    def _drain(self):
        for _ in self.process.stderr:
            pass

    def _read(self):
        while True:
            try:
                message = json.loads(self.ws.recv())
            except Exception:
                with self.lock:
                    self.closed = True
                    self.reply_ready.notify_all()
                return
            if "id" in message:
                with self.lock:
                    self.replies[message["id"]] = message
                    self.reply_ready.notify_all()
            else:
                if message.get("method") == "Runtime.consoleAPICalled":
                    text = " ".join(str(a.get("value", a.get("description", ""))) for a in message["params"]["args"])
                    message = {"method": "console", "text": text}
                    with self.lock:
                        self.console.append(text)
                elif message.get("method") == "Runtime.exceptionThrown":
                    details = message["params"]["exceptionDetails"]
                    text = "uncaught: " + details.get("exception", {}).get("description", details.get("text", ""))
                    message = {"method": "console", "text": text}
                    with self.lock:
                        self.console.append(text)
                self.events.put(message)

    def send(self, method, **params):
        with self.lock:
            self.next_id += 1
            ident = self.next_id
        self.ws.send(json.dumps({"id": ident, "method": method, "params": params}))
        with self.lock:
            while ident not in self.replies:
                if getattr(self, "closed", False):
                    raise SystemExit(f"FAIL: the browser went away during {method}")
                self.reply_ready.wait(1)
            reply = self.replies.pop(ident)
        if "error" in reply:
            raise RuntimeError(f"{method}: {reply['error']}")
        return reply.get("result", {})

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for_console(self, predicate, what, timeout=300):
        """The next console line that `predicate` accepts; the wait is for the event, the timeout a backstop."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise SystemExit(f"FAIL: no {what} in {timeout} s; the console's last lines:\n" +
                                 "\n".join(self.console[-30:]))
            try:
                event = self.events.get(timeout=left)
            except queue.Empty:
                continue
            if event.get("method") != "console":
                continue
            if self.watcher:
                self.watcher(event["text"])
            if predicate(event["text"]):
                return event["text"]

    def viewport(self, width, height, ratio=1, mobile=True):
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio,
                  mobile=mobile)
        self.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def open(self, url):
        self.send("Page.navigate", url=url)

    def tap(self, x, y):
        point = [{"x": x, "y": y, "id": 1, "radiusX": 4, "radiusY": 4, "force": 1}]
        self.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
        self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass
        self.process.terminate()
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)


def site_options(description):
    """The tests' command line: --site, the browser build's site folder."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--site", required=True)
    parser.add_argument("--screenshots", default=None, help="a folder to keep the pictures taken in")
    return parser.parse_args()


def open_game(site_folder, query="?arg=--report-dice", width=540, height=960):
    """The site served, a new browser and the game's page open in a phone-sized viewport."""
    site = Site(site_folder)
    browser = Browser()
    browser.viewport(width, height)
    browser.open(site.url + query)
    return site, browser
