#!/usr/bin/env python3
"""Every page of the menu opens and closes by touch in headless Chromium, with what a person reads on it;
the LAN and Internet tabs say why they are not offered; the table is drawn as a real picture, in a
phone's portrait viewport at device pixels and letterboxed in a landscape one."""
import os
import shutil
import struct
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import open_game, site_options  # noqa: E402
from play import Player  # noqa: E402

# Each page: the menu button that opens it, a text the page itself shows and the button that closes it.
PAGES = [
    ("Custom Game", "Points to win", "Close"),
    ("Multiplayer", "Multiplayer", "Close"),
    ("Collection", "Collection", "Close"),
    ("Statistics", "Quick", "Close"),
    ("Settings", "Settings", "Done"),
    ("How to Play", "How to Play", "Close"),
    ("About", "About", "Close"),
]
FAILURES = []


def check(condition, what):
    print(("ok: " if condition else "FAIL: ") + what, flush=True)
    if not condition:
        FAILURES.append(what)


def read_png(path):
    """Width, height and RGB rows of an 8-bit RGB or RGBA PNG (what Chromium writes)."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, width, height, channels = 8, b"", 0, 0, 3
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            channels = {2: 3, 6: 4}[colour]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def colours(rows, step=4):
    return {rows[y][x] for y in range(0, len(rows), step) for x in range(0, len(rows[0]), step)}


def main():
    options = site_options(__doc__)
    shots = options.screenshots or tempfile.mkdtemp(prefix="sixdice-web-shots-")
    site, browser = open_game(options.site)
    try:
        player = Player(browser)
        player.dismiss_news()
        for button, text, close in PAGES:
            player.wait_until(lambda: "Quick Game" in player.buttons, "the main menu")
            player.tap_button(button)
            player.wait_until(lambda: "Quick Game" not in player.buttons and close in player.buttons,
                              f"the {button} page")
            check(text in player.texts, f"{button} shows \"{text}\" (it shows {player.texts[:6]})")
            if button == "Multiplayer":
                check(any("no UDP" in t for t in player.texts) and "Host Game" not in player.buttons,
                      "the LAN tab says why a browser cannot host or join, and offers neither")
                player.tap_button("Internet")
                player.wait_until(lambda: any("coming" in t for t in player.texts), "the Internet tab's notice")
                check(True, "the Internet tab says internet games in the browser are coming")
            player.tap_button(close)
        # The table during a game: a real picture has the felt, the dice and the frame, not one flat colour.
        player.wait_until(lambda: "Quick Game" in player.buttons, "the main menu")
        player.tap_button("Quick Game")
        player.wait_until(lambda: "Roll" in player.buttons or player.dice is not None, "the table in play")
        shot = os.path.join(shots, "table.png")
        browser.screenshot(shot)
        width, height, rows = read_png(shot)
        check((width, height) == (540, 960), f"the screenshot is the 540x960 viewport ({width}x{height})")
        check(len(colours(rows)) > 200, f"the table is a real picture ({len(colours(rows))} colours sampled)")
        greens = sum(1 for c in colours(rows) if c[1] > c[0] + 30 and c[1] > c[2] + 10)
        check(greens > 10, f"the felt's greens are on screen ({greens})")
        # Phone viewports: the canvas fills them, its backing store at device pixels.
        for css_w, css_h, ratio in ((360, 640, 1), (390, 844, 3), (430, 932, 2)):
            browser.viewport(css_w, css_h, ratio)
            size = browser.evaluate(
                "new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => { const c = "
                "document.getElementById('canvas'); r([c.clientWidth, c.clientHeight, c.width, c.height, "
                "document.scrollingElement.scrollHeight]); })))")
            check(size[:4] == [css_w, css_h, css_w * ratio, css_h * ratio] and size[4] <= css_h,
                  f"{css_w}x{css_h} at {ratio}x: canvas {size[0]}x{size[1]} CSS px, {size[2]}x{size[3]} pixels, "
                  "no scrolling")
        browser.viewport(960, 540, 1, mobile=False)
        browser.evaluate("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")
        shot = os.path.join(shots, "landscape.png")
        browser.screenshot(shot)
        width, height, rows = read_png(shot)
        edge = colours([row[:40] for row in rows])
        middle = colours([row[width // 2 - 100:width // 2 + 100] for row in rows])
        check(len(edge) < 20 and len(middle) > 100,
              f"a landscape window letterboxes the portrait game ({len(edge)} colours at the edge, "
              f"{len(middle)} in the middle)")
    finally:
        browser.close()
        site.close()
        if not options.screenshots:
            shutil.rmtree(shots, ignore_errors=True)
    print(f"{len(FAILURES) == 0:d} passed, {len(FAILURES) > 0:d} failed")
    sys.exit(1 if FAILURES else 0)


if __name__ == "__main__":
    main()
