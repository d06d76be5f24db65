"""Faults: the engine's web process is killed while a page has hundreds of calls in flight, some
of them answered later by worker threads. The shell neither crashes nor hangs, the replies for
the dead page are dropped cleanly, and closing the window still ends the process with 0."""
import json
import os
import re
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from robustness import engine_processes, open_robustness_page  # noqa: E402
from harness import EndToEndTest, wait_until  # noqa: E402

# What a crash, a sanitizer or a misused GLib call would write to the standard error stream.
TROUBLE = re.compile(r"CRITICAL|AddressSanitizer|runtime error|Fatal|fatal|Segmentation")


def is_gone(pid):
    """True once the process has ended (a zombie not yet reaped counts as ended)."""
    try:
        with open("/proc/%d/stat" % pid, encoding="utf-8", errors="replace") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


class FaultTest(EndToEndTest):
    def test_web_process_killed_in_the_middle_of_calls(self):
        for transports in ("endpoint", "channel"):
            with self.subTest(transports=transports):
                opened_before = len(self.home.opened_targets())
                open_robustness_page(self.server, "stream.html", transports=transports)
                client = self.start_client()
                client.main_window()
                settled = self.server.report("streaming")["settled"]
                self.assertGreaterEqual(settled, 2000)

                web = engine_processes(client.process.pid, "WebKitWebProcess")
                self.assertTrue(web, "the engine's web process")
                for pid in web:
                    os.kill(pid, signal.SIGKILL)
                wait_until(lambda: all(is_gone(pid) for pid in web), "the web process to end")

                # Outstanding replies now meet a dead page; the shell must still serve its window.
                self.assertTrue(client.is_running(), client.error_output())
                status = client.close()
                print("fault figures: %s" % json.dumps({
                    "transports": transports, "settled_before_kill": settled,
                    "opened_by_worker_threads": len(self.home.opened_targets()) - opened_before,
                    "exit_status": status, "stderr": client.error_output()}), file=sys.stderr)
                self.assertEqual(status, 0, client.error_output())
                self.assertIsNone(TROUBLE.search(client.error_output()), client.error_output())
                client.stop()


if __name__ == "__main__":
    unittest.main()
