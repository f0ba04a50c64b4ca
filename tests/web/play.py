"""What a person does in the page, by real touches at the pixels the game reports for its buttons and dice."""
import json

from browser import Browser


class Player:
    def __init__(self, browser: Browser):
        self.browser = browser
        self.buttons = {}
        self.texts = []
        self.button_list = []
        self.dice = None
        self.selected = []
        browser.watcher = self._take

    def _take(self, text):
        """Reads one report line into the player's view; True when it was one."""
        if not text.startswith("{"):
            return False
        try:
            line = json.loads(text)
        except ValueError:
            return False
        if "buttons" in line:
            # By label for the ones with a name of their own; in full for rows of alike ones.
            self.buttons = {b["label"]: (b["x"], b["y"]) for b in line["buttons"]}
            self.button_list = line["buttons"]
            self.texts = line["texts"]
        elif "dice" in line:
            self.dice = line["dice"]
            self.selected = [d["die"] for d in line["dice"] if d["selected"]]
        elif "selected" in line:
            self.selected = line["selected"]
        else:
            return False
        return True

    def next_report(self, what, timeout=300):
        self.browser.wait_for_console(self._is_report, what, timeout)

    @staticmethod
    def _is_report(text):
        return text.startswith('{"buttons"') or text.startswith('{"dice"') or text.startswith('{"selected"')

    def wait_for_button(self, label, timeout=300):
        while label not in self.buttons:
            self.next_report(f'the button "{label}"', timeout)
        return self.buttons[label]

    def wait_until(self, predicate, what, timeout=300):
        while not predicate():
            self.next_report(what, timeout)

    def tap_button(self, label):
        x, y = self.wait_for_button(label)
        self.browser.tap(x, y)

    def tap_die(self, die):
        entry = next(d for d in self.dice if d["die"] == die)
        was = die in self.selected
        self.browser.tap(entry["x"], entry["y"])
        self.wait_until(lambda: (die in self.selected) != was, f"die {die} toggled by a tap")

    def dismiss_news(self):
        # The news opens once per release, over the menu.
        self.wait_for_button("Quick Game")
        if "Let's Play" in self.buttons:
            self.tap_button("Let's Play")
            self.wait_until(lambda: "Let's Play" not in self.buttons, "the news closing")
