"""What the user sees: the ERP page, and the starter page in the light and the dark theme.
The screenshots are left in artifacts/ beside the test's output."""
import unittest

from harness import LOCAL_ORIGIN, EndToEndTest, pixel, wait_until

ERP_PAGE_BODY = """
<style>
  body { margin: 0; font-family: sans-serif; background: #eef2f6; color: #1d2733; }
  header { background: #1f4e79; color: white; padding: 16px 24px; font-size: 22px; }
  main { padding: 24px; }
  table { border-collapse: collapse; background: white; }
  td, th { border: 1px solid #c9d3dd; padding: 8px 16px; text-align: left; }
</style>
<header>Corvanta ERP &mdash; test service</header>
<main>
  <h2>Open invoices</h2>
  <table>
    <tr><th>Invoice</th><th>Customer</th><th>Amount</th></tr>
    <tr><td>INV-1001</td><td>Northwind Traders</td><td>1,250.00</td></tr>
    <tr><td>INV-1002</td><td>Contoso Ltd</td><td>980.40</td></tr>
  </table>
</main>
"""


class AppearanceTest(EndToEndTest):
    def test_erp_page(self):
        self.server.erp_page("report('shown', true);", body=ERP_PAGE_BODY)
        client = self.start_client()
        window = client.main_window()
        self.server.report("shown")
        header = (0x1f, 0x4e, 0x79)
        wait_until(lambda: pixel(self.display.pixels(window), 5, 5) == header,
                   "the ERP page to be drawn")
        self.display.screenshot(window, self.artifact("erp-page.png"))

    def test_starter_page_follows_the_system_theme(self):
        cases = (("light", {}, (0xf6, 0xf6, 0xf6)),
                 ("dark", {"GTK_THEME": "Adwaita:dark"}, (0x2f, 0x2f, 0x2f)))
        for theme, environment, background in cases:
            with self.subTest(theme=theme):
                self.server.erp_page("location.href = %r;" % (LOCAL_ORIGIN + "/"))
                client = self.start_client(extra_env=environment)
                window = client.main_window()
                wait_until(lambda: pixel(self.display.pixels(window), 5, 5) == background,
                           "the starter page's %s background" % theme)
                self.display.screenshot(window, self.artifact("starter-page-%s.png" % theme))
                client.stop()


if __name__ == "__main__":
    unittest.main()
