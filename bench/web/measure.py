#!/usr/bin/env python3
"""Measures the browser build: what a first visit downloads (gzip), navigation to the first drawn frame
on loopback in headless Chromium (cold: a new profile; warm: the same profile again, the service worker's
copy), and the frame times while the bot plays at 540x960 (SwiftShader), against the native window under
llvmpipe on a virtual display in the same run. Prints one JSON object."""
import argparse
import gzip
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "tests", "web"))
from browser import Browser, Site  # noqa: E402

DOWNLOADED = ["index.html", "sixdice-page.js", "sixdice.js", "sixdice.wasm", "sixdice.data",
              "manifest.webmanifest", "service-worker.js", "icon-192.png", "icon-512.png"]


def download_bytes(site):
    sizes = {}
    for name in DOWNLOADED:
        with open(os.path.join(site, name), "rb") as f:
            sizes[name] = len(gzip.compress(f.read(), 9))
    return sizes


def first_frame_ms(browser, url):
    browser.open(url)
    browser.wait_for_console(lambda t: "first frame shown" in t, "the first frame")
    return browser.evaluate("window.sixdiceFirstFrameMs")


def browser_frames(site_url, seconds):
    browser = Browser()
    try:
        browser.viewport(540, 960)
        args = "&".join(f"arg={a}" for a in ["--autoplay", "--seconds", str(seconds), "--frame-stats"])
        browser.open(f"{site_url}?{args}")
        line = browser.wait_for_console(lambda t: t.startswith("{") and "frame" in t.lower() and "ms" in t.lower(),
                                        "the frame statistics", seconds * 10 + 300)
        return json.loads(line)
    finally:
        browser.close()


def native_frames(game, seconds):
    with tempfile.TemporaryDirectory() as data:
        out = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1080x1920x24", game, "--autoplay", "--seconds",
                              str(seconds), "--frame-stats", "--size", "540x960", "--data-dir", data],
                             capture_output=True, text=True, timeout=seconds * 10 + 300)
    lines = [line for line in out.stdout.splitlines() if line.startswith("{")]
    return json.loads(lines[-1]) if lines else {"error": out.stderr[-500:]}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--site", default=os.path.join(SOURCE, "build", "web", "site"))
    parser.add_argument("--game", default=os.path.join(SOURCE, "build", "release", "src", "app", "game", "sixdice"))
    parser.add_argument("--seconds", type=int, default=30)
    options = parser.parse_args()
    result = {"download_gzip_bytes": download_bytes(options.site)}
    result["download_gzip_total_mb"] = round(sum(result["download_gzip_bytes"].values()) / 1e6, 2)
    site = Site(options.site)
    try:
        profile = tempfile.mkdtemp(prefix="sixdice-bench-profile-")
        browser = Browser(profile=profile)
        try:
            browser.viewport(540, 960)
            result["first_frame_cold_ms"] = first_frame_ms(browser, site.url)
            browser.evaluate("navigator.serviceWorker.ready.then(() => true)")
            result["first_frame_warm_ms"] = first_frame_ms(browser, site.url)
        finally:
            browser.close()
            subprocess.run(["rm", "-rf", profile])
        result["browser_frames_swiftshader"] = browser_frames(site.url, options.seconds)
    finally:
        site.close()
    result["native_frames_llvmpipe"] = native_frames(options.game, options.seconds)
    print(json.dumps(result, indent=1))


if __name__ == "__main__":
    main()
