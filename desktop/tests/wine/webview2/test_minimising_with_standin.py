"""Minimising the Windows program's window under Wine with a stand-in runtime that has the memory
usage target: the web view is asked for the low target while the window is minimised and for the
normal one once it is shown again, once each, and nothing else of ICoreWebView2_19 is called.

Environment (set by CTest): as for test_program_with_standin.py.
"""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from standin_program import ProgramRun, find_entry, read_record, wait_until  # noqa: E402

LOW, NORMAL = 1, 0
# Long enough for the window to be minimised while the runtime is still making the web view.
ENVIRONMENT_DELAY_MS = "8000"


class MinimisingWithStandIn(unittest.TestCase):
    def test_a_minimised_window_asks_for_low_memory_and_a_restored_one_for_normal(self):
        def minimise_after_the_page(env, window, record_path):
            wait_until(lambda: find_entry(record_path, event="script_played"), "the page's script")
            minimise(env, window)

        self.run_program(minimise_after_the_page)

    def test_a_window_minimised_while_the_web_view_is_made_asks_for_low_memory_once_made(self):
        def minimise_before_the_web_view(env, window, record_path):
            minimise(env, window)
            wait_until(lambda: "Iconic" in wm_state(env, window), "the window minimised")
            self.assertIsNone(find_entry(record_path, event="environment_created"))

        self.run_program(minimise_before_the_web_view,
                         SKIFF_STANDIN_ENVIRONMENT_DELAY_MS=ENVIRONMENT_DELAY_MS)

    def run_program(self, minimise_window, **more_env):
        """Runs the program, minimises its window with `minimise_window`, waits for the low
        target, shows the window again, waits for the normal target and closes the window."""
        with tempfile.TemporaryDirectory() as work:
            run = ProgramRun(work, [{"name": "answers", "kind": "close_answers",
                                     "answers": ["closes"]}], **more_env)
            try:
                window = run.main_window()

                def levels():
                    return levels_in(read_record(run.record_path))

                minimise_window(run.env, window, run.record_path)
                wait_until(lambda: levels() == [LOW], "the low target")
                subprocess.run(["wmctrl", "-ia", hex(window)], env=run.env, check=True)
                wait_until(lambda: levels() == [LOW, NORMAL], "the normal target")
                run.close_window()
            except BaseException:
                run.stop()
                raise
            status = run.finish()
        record = run.record
        self.assertEqual(status, 0, run.stderr)
        self.assertEqual(levels_in(record), [LOW, NORMAL])
        self.assertEqual([e for e in record if "unexpected" in e], [])


def minimise(env, window):
    subprocess.run(["xdotool", "windowminimize", str(window)], env=env, check=True)


def wm_state(env, window):
    return subprocess.run(["xprop", "-id", str(window), "WM_STATE"], env=env,
                          capture_output=True, text=True).stdout


def levels_in(record):
    """The memory usage target levels the host set, in order."""
    return [e["level"] for e in record if e.get("call") == "put_MemoryUsageTargetLevel"]


if __name__ == "__main__":
    unittest.main()
