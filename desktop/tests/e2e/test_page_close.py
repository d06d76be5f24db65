"""A page's window.close() removes the web view only; the empty window then closes normally.
A page that is left holds the window open no more."""
import json
import unittest
import urllib.parse

from harness import ERP_ORIGIN, LOCAL_ORIGIN, EndToEndTest, uniform, wait_until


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

    def test_a_listener_asked_for_as_the_page_is_left_keeps_no_window_open(self):
        # The local page asks for close requests on both transports from its pagehide handler,
        # as the ERP page after it begins.
        query = {"report": ERP_ORIGIN + "/report", "next": ERP_ORIGIN + "/after"}
        target = "%s/e2e/leaving_listener.html?%s" % (LOCAL_ORIGIN, urllib.parse.urlencode(query))
        self.server.erp_page("location.href = %s;" % json.dumps(target))
        # Its own call, answered once the shell has taken what came before it.
        self.server.erp_page("settle(window.__SKIFF_INTERNALS__.invoke('plugin:app|version'))"
                             ".then(() => report('arrived', true));", path="/after")
        client = self.start_client()
        self.server.report("ready")
        self.server.report("arrived")
        self.assertEqual(client.close(), 0)


if __name__ == "__main__":
    unittest.main()
