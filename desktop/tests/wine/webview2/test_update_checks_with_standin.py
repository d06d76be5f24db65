"""The Windows program's update checks under Wine with the stand-in WebView2 runtime: a test build
whose feed is a server of this test on the loopback. A run in which no page finishes loading
asks nothing of the feed; once the first page has loaded the program reads the feed (here one
naming an older version) and writes its one log line. The build runs from the build folder, as
a per-machine install would: the user's policy "notify" makes it check.

Environment (set by CTest): as for test_program_with_standin.py, and UPDATE_FEED_PORT, the port
of the feed address compiled into the test build.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from loopback_server import LoopbackServer, send  # noqa: E402
from standin_program import (WINE_RUN, ProgramRun, log_file, log_size,  # noqa: E402
                             wait_until, windows_titled)

FEED_PATH = "/releases/windows-x64.json"
FEED = {"version": "0.9.0", "url": f"http://127.0.0.1:{os.environ.get('UPDATE_FEED_PORT')}/setup.exe",
        "size": 1, "sha256": "0" * 64, "notes": ""}


class FeedServer(LoopbackServer):
    """The feed at the address compiled into the test build."""

    def __init__(self):
        super().__init__(lambda request: send(request, json.dumps(FEED).encode()),
                         port=int(os.environ["UPDATE_FEED_PORT"]))


def update_lines(start):
    path = log_file()
    if not path or not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as log:
        log.seek(start)
        return [line.rstrip("\n") for line in log if " updates: " in line]


class UpdateChecksWithStandIn(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        subprocess.run([WINE_RUN, "reg", "add", "HKCU\\Software\\Policies\\Corvanta\\ERP", "/v",
                        "UpdateMode", "/t", "REG_SZ", "/d", "notify", "/f"], check=True,
                       capture_output=True)

    def setUp(self):
        self.server = FeedServer()
        self.addCleanup(self.server.stop)

    def run_program(self, events, until):
        """Runs the program with the page script `events`, waits for `until(env)`, then closes
        the window as the user does."""
        with tempfile.TemporaryDirectory() as work:
            run = ProgramRun(work, events + [{"name": "answers", "kind": "close_answers",
                                              "answers": ["closes"]}])
            try:
                run.main_window()
                run.await_entry("the page's script", event="script_played")
                until(run.env)
                run.close_window()
            except BaseException:
                run.stop()
                raise
            self.assertEqual(run.finish(), 0, run.stderr)

    def test_1_no_page_loaded_means_no_check(self):
        start = log_size()
        self.run_program([], lambda env: None)
        self.assertEqual(self.server.requests, [])
        self.assertEqual(update_lines(start), [])

    def test_2_the_first_loaded_page_starts_the_checks(self):
        start = log_size()
        self.run_program(
            [{"name": "first navigation", "kind": "navigation_completed", "success": True}],
            lambda env: wait_until(lambda: update_lines(start), "the update check's log line"))
        self.assertEqual(self.server.requests, [FEED_PATH])
        lines = update_lines(start)
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], r" INFO updates: no update: the feed's Corvanta ERP 0\.9\.0 is "
                         r"not newer than this one$")

    def test_3_a_newer_version_is_told_once_in_a_notice_and_nothing_is_fetched(self):
        # What an earlier run of the test told is forgotten.
        shutil.rmtree(os.path.join(os.path.dirname(os.path.dirname(log_file())), "updates"),
                      ignore_errors=True)
        FEED["version"] = "9.0.0"
        self.addCleanup(FEED.update, version="0.9.0")
        notice = "Corvanta ERP 9.0.0 is available."
        lines = []
        for run in range(2):
            start = log_size()

            def until(env):
                if run == 0:
                    window = wait_until(lambda: windows_titled(env, notice), "the notice")[0]
                    subprocess.run(["xdotool", "windowactivate", "--sync", str(window)], env=env,
                                   check=True)
                    subprocess.run(["xdotool", "key", "Return"], env=env, check=True)
                    wait_until(lambda: not windows_titled(env, notice), "the notice to go")
                wait_until(lambda: self.server.requests.count(FEED_PATH) == run + 1,
                           "the feed to be read")

            self.run_program(
                [{"name": "first navigation", "kind": "navigation_completed", "success": True}],
                until)
            lines.append(update_lines(start))
        self.assertEqual(self.server.requests, [FEED_PATH, FEED_PATH])
        self.assertEqual(len(lines[0]), 1, lines)
        self.assertRegex(lines[0][0], r" INFO updates: Corvanta ERP 9\.0\.0 is available; the "
                         r"administrator installs updates$")
        # Told once: the second run's check found the version already told, and said nothing.
        self.assertEqual(lines[1], [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
