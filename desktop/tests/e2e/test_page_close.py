"""A page's window.close() removes the web view only; the empty window then closes normally."""
import unittest

from harness import EndToEndTest, uniform, wait_until


class PageCloseTest(EndToEndTest):
    def test_window_close_leaves_an_empty_window_that_closes_with_status_0(self):
        self.server.erp_page("report('closing', true).then(() => window.close());",
                             body="<h1 style='font-size:200px'>Corvanta ERP test service</h1>")
        client = self.start_client()
        window = client.main_window()
        self.server.report("closing")

        wait_until(lambda: uniform(self.display.pixels(window)), "the window to be empty")
        self.assertTrue(client.is_running())
        self.assertEqual(self.display.geometry(window)[2:], (1440, 900))
        self.assertEqual(client.close(), 0)


if __name__ == "__main__":
    unittest.main()
