"""The main window: title, size, position, minimum size, and closing."""
import unittest

from harness import SCREEN, TITLE, EndToEndTest, wait_until


class MainWindowTest(EndToEndTest):
    def setUp(self):
        super().setUp()
        self.server.erp_page("report('loaded', location.href);")

    def test_opens_titled_centred_at_its_logical_size(self):
        client = self.start_client()
        window = client.main_window()
        self.server.report("loaded")

        self.assertEqual(self.display.title(window), TITLE)
        x, y, width, height = self.display.geometry(window)
        self.assertEqual((width, height), (1440, 900))
        # Centred as asked: the window manager may push the client area down by its title bar.
        left, right, top, _ = self.display.frame_extents(window)
        self.assertLessEqual(abs((x - left) - (SCREEN[0] - (x + width + right))), 2)
        self.assertLessEqual(abs(y - (SCREEN[1] - height) // 2), top + 2)

    def test_cannot_be_resized_below_its_minimum(self):
        client = self.start_client()
        window = client.main_window()
        self.server.report("loaded")

        self.display.request_size(window, 800, 600)
        size = wait_until(lambda: (lambda g: g[2:] if g[2:] != (1440, 900) else None)(
            self.display.geometry(window)), "the window manager's answer to the resize")
        self.assertEqual(size, (1024, 700))

        self.display.request_size(window, 1200, 800)
        wait_until(lambda: self.display.geometry(window)[2:] == (1200, 800), "a larger size")

    def test_close_request_ends_the_process_with_status_0(self):
        client = self.start_client()
        client.main_window()
        self.server.report("loaded")
        self.assertEqual(client.close(), 0)

    def test_page_listening_to_close_requested_keeps_the_window_open(self):
        self.server.open_local_page("/e2e/close_listener.html")
        client = self.start_client()
        window = client.main_window()
        self.assertEqual(self.server.report("listening"), True)

        self.display.request_close(window)
        self.assertEqual(self.server.report("close-requested"), "skiff://close-requested")
        self.assertTrue(client.is_running())
        self.assertIn(window, self.display.windows_of(client.process.pid))


if __name__ == "__main__":
    unittest.main()
