#!/usr/bin/env python3
"""A whole quick game in headless Chromium by touch: Quick Game, every scoring die tapped, Pass when the
rules allow it, Roll otherwise, to the results; after a reload the statistics count the game, won or lost;
the die it gave is chosen for a play slot in the collection, and is still there after another reload."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import open_game, site_options  # noqa: E402
from play import Player  # noqa: E402


def open_collection(player):
    player.tap_button("Collection")
    player.wait_until(lambda: "Quick Game" not in player.buttons and "Close" in player.buttons, "the collection")


def play_slots(player):
    """The row of play dice at the top of the collection, left to right."""
    top = min(b["y"] for b in player.button_list)
    return sorted((b for b in player.button_list if abs(b["y"] - top) < 8), key=lambda b: b["x"])


def main():
    options = site_options(__doc__)
    site, browser = open_game(options.site)
    try:
        player = Player(browser)
        player.dismiss_news()
        player.tap_button("Quick Game")
        throws = 0
        # A win first shows its reward; either way the results offer the main menu.
        while "Collect" not in player.buttons and "Main menu" not in player.buttons:
            player.next_report("the person's next throw or the results")
            if player.dice is None:
                continue
            throws += 1
            for die in [d["die"] for d in player.dice if d["scoring"] and not d["selected"]]:
                player.tap_die(die)
            player.dice = None
            player.wait_until(lambda: "Pass" in player.buttons or "Roll" in player.buttons,
                              "Roll or Pass to tap")
            player.tap_button("Pass" if "Pass" in player.buttons else "Roll")
        print(f"the game reached its results after {throws} throws picked from", flush=True)
        if options.screenshots:
            browser.screenshot(os.path.join(options.screenshots, "results.png"))
        texts = player.texts
        new_die = texts[texts.index("New die!") + 1] if "New die!" in texts else None
        if "Collect" in player.buttons:
            player.tap_button("Collect")
        player.wait_for_button("Main menu")
        won = any(t.startswith("Victory") for t in player.texts)
        print(f"the results: {player.texts}", flush=True)
        player.tap_button("Main menu")
        player.wait_until(lambda: "Quick Game" in player.buttons, "the menu after the results")
        # Saved to IndexedDB, then read back by a new start of the page.
        browser.evaluate("new Promise(r => { const t = () => sixdiceStorage.pending() ? setTimeout(t, 20) : r(); t(); })")
        browser.open(site.url + "?arg=--report-dice&arg=--show-page&arg=statistics")
        player = Player(browser)
        player.wait_until(lambda: "Quick" in player.texts, "the statistics page")
        texts = player.texts
        print(f"statistics after the reload: {texts}", flush=True)
        # The quick games' row: played, won, win %.
        row = texts[texts.index("Quick") + 1:texts.index("Quick") + 4]
        if row[:2] != ["1", "1" if won else "0"]:
            raise SystemExit(f"FAIL: the statistics' quick games row is {row}, not the 1 game just "
                             f"{'won' if won else 'lost'}")
        if new_die is None:
            raise SystemExit("FAIL: the game's results gave no new die to choose in the collection")
        # A collection choice: the die just won takes the first play slot, and keeps it after a reload.
        player.tap_button("Close")
        open_collection(player)
        player.tap_button(new_die)
        slots = play_slots(player)
        browser.tap(slots[0]["x"], slots[0]["y"])
        player.wait_until(lambda: new_die in player.texts, f"{new_die} in the first play slot")
        player.tap_button("Close")
        player.wait_until(lambda: "Quick Game" in player.buttons, "the menu after the collection")
        browser.evaluate("new Promise(r => { const t = () => sixdiceStorage.pending() ? setTimeout(t, 20) : r(); t(); })")
        browser.open(site.url + "?arg=--report-dice")
        player = Player(browser)
        player.wait_for_button("Quick Game")
        open_collection(player)
        print(f"the collection after the reload: {player.texts}", flush=True)
        if new_die not in player.texts:
            raise SystemExit(f"FAIL: after a reload the play slots show {player.texts}, without {new_die}")
    finally:
        browser.close()
        site.close()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
