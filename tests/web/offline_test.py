#!/usr/bin/env python3
"""After one visit the service worker holds the game: with the site gone and the browser offline, the
page starts again and a quick game against the computer is played to the person's first pick."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import open_game, site_options  # noqa: E402
from play import Player  # noqa: E402

CACHED = "caches.keys().then(names => Promise.all(names.filter(n => n.startsWith('sixdice-')).map(" \
         "n => caches.open(n).then(c => c.keys())))).then(lists => lists.flat().map(r => new URL(r.url).pathname))"


def main():
    options = site_options(__doc__)
    site, browser = open_game(options.site)
    try:
        url = site.url + "?arg=--report-dice"
        player = Player(browser)
        player.dismiss_news()
        browser.evaluate("navigator.serviceWorker.ready.then(() => true)")
        cached = browser.evaluate(CACHED)
        for file in ("/sixdice.wasm", "/sixdice.data", "/sixdice.js", "/index.html"):
            if file not in cached:
                raise SystemExit(f"FAIL: the service worker has not cached {file}: {cached}")
        site.close()
        site = None
        browser.send("Network.enable")
        browser.send("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
                     uploadThroughput=-1)
        browser.open(url)
        player = Player(browser)
        browser.wait_for_console(lambda t: "first frame shown" in t, "the first frame offline")
        player.dismiss_news()
        player.tap_button("Quick Game")
        player.wait_until(lambda: player.dice is not None, "the person's first throw to pick from, offline")
        print(f"offline: the game started from the cache and dealt a throw of {len(player.dice)} dice")
    finally:
        browser.close()
        if site:
            site.close()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
