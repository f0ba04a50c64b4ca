#!/usr/bin/env python3
"""A second page of the site in the same browser is told that the first one keeps the progress, and the
first one is not: one owner of the saved data at a time."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import open_game, site_options  # noqa: E402
from play import Player  # noqa: E402

# Resolves with the second page's notice once its page script has decided (the banner shows or the game
# starts in it), and the first page's own notice.
SECOND_PAGE = """
new Promise((resolve) => {
    const frame = document.createElement("iframe");
    frame.style.cssText = "position:fixed;left:0;top:0;width:360px;height:640px;border:0";
    frame.src = location.href;
    document.body.appendChild(frame);
    const look = () => {
        const doc = frame.contentDocument;
        const banner = doc && doc.getElementById("second-tab");
        const started = frame.contentWindow && frame.contentWindow.sixdiceStorage;
        if (banner && started && (banner.style.display === "block" || frame.contentWindow.Module.calledRun)) {
            resolve({second: banner.style.display, first: document.getElementById("second-tab").style.display,
                     text: banner.textContent});
        } else {
            requestAnimationFrame(look);
        }
    };
    look();
})
"""


def main():
    options = site_options(__doc__)
    site, browser = open_game(options.site)
    try:
        Player(browser).wait_for_button("Quick Game")
        seen = browser.evaluate(SECOND_PAGE)
        print(f"second page: {seen}", flush=True)
        if seen["second"] != "block" or "another tab" not in seen["text"]:
            raise SystemExit(f"FAIL: the second page was not told that another one holds the data: {seen}")
        if seen["first"] == "block":
            raise SystemExit("FAIL: the first page was told it is the second")
    finally:
        browser.close()
        site.close()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
