"""The main window: title, icon, size, position, minimum size, and closing."""
import os
import sys
import unittest

from harness import HERE, SCREEN, TITLE, EndToEndTest, wait_until

sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import png_rgba  # noqa: E402

DEFAULT_ICON = os.path.join(HERE, "..", "..", "icons", "32x32.png")


def size_after_resize_request(display, window, width, height):
    """Asks the window manager for a size and returns the size the window ends up with."""
    before = display.geometry(window)[2:]
    display.request_size(window, width, height)
    return wait_until(lambda: (lambda now: now if now != before else None)(
        display.geometry(window)[2:]), "the window manager's answer to the resize")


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

        self.assertEqual(size_after_resize_request(self.display, window, 800, 600), (1024, 700))
        self.assertEqual(size_after_resize_request(self.display, window, 1200, 800), (1200, 800))

    def test_shows_the_default_icon(self):
        client = self.start_client()
        window = client.main_window()
        self.server.report("loaded")
        with open(DEFAULT_ICON, "rb") as png:
            expected = png_rgba.decode(png.read())
        self.assertEqual(self.display.icon(window), expected)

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


class ScaledMainWindowTest(EndToEndTest):
    """On a monitor with scale factor 2 the logical sizes take twice the pixels."""

    screen = (3840, 2160)

    def test_sizes_are_logical_pixels(self):
        self.server.erp_page("report('loaded', devicePixelRatio);")
        client = self.start_client(extra_env={"GDK_SCALE": "2"})
        window = client.main_window()
        self.assertEqual(self.server.report("loaded"), 2)
        self.assertEqual(self.display.geometry(window)[2:], (2880, 1800))
        self.assertEqual(size_after_resize_request(self.display, window, 1600, 1200), (2048, 1400))


if __name__ == "__main__":
    unittest.main()
