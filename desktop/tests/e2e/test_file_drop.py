"""Files dragged onto the window from another program reach the pages' drag-drop listeners;
a file name that is not UTF-8 arrives repaired and the shell keeps running."""
import os
import subprocess
import unittest

from harness import PATIENCE, EndToEndTest, wait_until

DRAG_SOURCE = os.environ.get("CORVANTA_E2E_DRAG_SOURCE", "")


class FileDropTest(EndToEndTest):
    def drag(self, uri, window):
        """Drags the file at `uri` from a window of another program onto the middle of
        `window`, as a user would with the mouse."""
        source = subprocess.Popen([DRAG_SOURCE, uri], env=self.display.env,
                                  stdout=subprocess.PIPE, text=True)
        self.addCleanup(source.stdout.close)
        self.addCleanup(lambda: (source.terminate(), source.wait(timeout=PATIENCE)))
        self.assertEqual(source.stdout.readline().strip(), "ready")
        found = wait_until(lambda: self.display.windows_of(source.pid, "^drag source$"),
                           "the drag source's window")
        x, y, width, height = self.display.geometry(found[0])
        start = (x + width // 2, y + height // 2)
        left, top, target_width, target_height = self.display.geometry(window)
        end = (left + target_width // 2, top + target_height // 2)
        self.display.run("xdotool", "mousemove", "--sync", str(start[0]), str(start[1]),
                         "mousedown", "1")
        for step in range(1, 21):
            self.display.run("xdotool", "mousemove", "--sync",
                             str(start[0] + (end[0] - start[0]) * step // 20),
                             str(start[1] + (end[1] - start[1]) * step // 20))
        self.display.run("xdotool", "mouseup", "1")

    def test_a_file_name_that_is_not_utf8_reaches_the_page_repaired(self):
        self.server.open_local_page("/e2e/drop_listener.html")
        client = self.start_client()
        window = client.main_window()
        self.assertEqual(self.server.report("listening"), True)

        self.drag("file:///tmp/caf%E9%20%FF.txt", window)
        dropped = self.server.report("dropped")
        self.assertEqual(dropped["paths"], ["/tmp/caf\ufffd \ufffd.txt"])
        self.assertTrue(client.is_running())
        self.assertEqual(client.close(), 0)


if __name__ == "__main__":
    unittest.main()
