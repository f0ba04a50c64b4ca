#!/usr/bin/env python3
"""A whole quick game in headless Chromium by touch: Quick Game, every scoring die tapped, Pass when the
rules allow it, Roll otherwise, to the results; after a reload the statistics count the game, won or lost."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import open_game, site_options  # noqa: E402
from play import Player  # noqa: E402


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
    finally:
        browser.close()
        site.close()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
