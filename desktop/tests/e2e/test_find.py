"""Find in page: Ctrl+F opens the find bar over the page unless the page takes the key itself."""
import unittest

from harness import EndToEndTest, pixel, wait_until

# The word three times (once capitalised), each in a paragraph of its own.
WORDS = ("<p id='first'>ledger</p><p>nothing else</p><p id='second'>Ledger</p>"
         "<p id='third'>ledger</p>")

# Reports which paragraph the current match (the page's selection) is in, each time it moves.
REPORT_MATCHES = """
    let last = null;
    document.addEventListener('selectionchange', () => {
      const selection = getSelection();
      const node = selection.anchorNode;
      const id = node && selection.toString() && (node.id || node.parentElement.id);
      if (id && id !== last) report('match', id);
      last = id || last;
    });
"""

REPORT_KEYS = """
    document.addEventListener('keydown', (event) => {
      if (!event.ctrlKey) report('key', event.key);
    });
"""


class FindInPageTest(EndToEndTest):
    def start(self, script):
        self.server.erp_page(script + REPORT_KEYS + "report('ready', true);",
                             body=WORDS, head="<style>body{background:#fff}</style>")
        client = self.start_client()
        window = client.main_window()
        self.server.report("ready")
        self.display.click(window, 700, 450)
        return window

    def bar_shown(self, window):
        """Whether anything but the white page shows where the bar sits: the top right."""
        image = self.display.pixels(window)
        width = image[0]
        return any(pixel(image, x, y) != (255, 255, 255)
                   for x in range(width - 300, width - 20, 4) for y in range(6, 40, 4))

    def test_finds_each_match_in_turn_and_escape_closes_the_bar(self):
        window = self.start(REPORT_MATCHES)

        self.display.keys("ctrl+f")
        wait_until(lambda: self.bar_shown(window), "the find bar")
        self.display.type_text("ledger")
        self.assertEqual(self.server.report("match"), "first")
        self.display.keys("Return")
        self.assertEqual(self.server.report("match"), "second")
        self.display.keys("Return")
        self.assertEqual(self.server.report("match"), "third")
        # Three matches: the next one is the first again, the one before it the last.
        self.display.keys("Return")
        self.assertEqual(self.server.report("match"), "first")
        self.display.keys("shift+Return")
        self.assertEqual(self.server.report("match"), "third")

        self.display.keys("Escape")
        wait_until(lambda: not self.bar_shown(window), "the find bar to close")
        # The keyboard is the page's again.
        self.display.keys("z")
        self.assertEqual(self.server.report("key"), "z")

    def test_page_that_takes_ctrl_f_keeps_it(self):
        window = self.start("""
            document.addEventListener('keydown', (event) => {
              if (event.ctrlKey && event.key === 'f') {
                event.preventDefault();
                report('own-find', true);
              }
            });
        """)

        self.display.keys("ctrl+f")
        self.assertEqual(self.server.report("own-find"), True)
        # The engine answers keys in order: once the page has the next key, Ctrl+F's answer has
        # been acted on, and a bar would have taken the keyboard.
        self.display.keys("z")
        self.assertEqual(self.server.report("key"), "z")
        self.assertFalse(self.bar_shown(window))


if __name__ == "__main__":
    unittest.main()
