"""Closing the Windows program's window under Wine with the stand-in WebView2 runtime: the host
asks the page through the DevTools protocol (Page.enable, then Page.close), and the stand-in's
page answers each close as the case's script says: it closes at once, asks the leave-page
question and the user stays or leaves, or the runtime fails the call, or never answers. Every
case ends with the window closed and status 0; after "Stay" the window is still open and the
next close asks the page again.

Environment (set by CTest): as for test_program_with_standin.py.
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from sessions import Display  # noqa: E402
from standin_program import (PATIENCE, PROGRAM, WINE_RUN, find_entry,  # noqa: E402
                             find_main_window, log_file, log_size, program_environment,
                             read_record, wait_until)
from wine_session import windows_path  # noqa: E402

QUESTION = "Page.javascriptDialogOpening"
ANSWER = "Page.javascriptDialogClosed"


class Run:
    """One run of the program whose page answers closes with `answers`."""

    def __init__(self, work, answers, **more_env):
        self.record_path = os.path.join(work, "record.jsonl")
        script_path = os.path.join(work, "script.json")
        with open(script_path, "w", encoding="utf-8") as file:
            json.dump([{"name": "answers", "kind": "close_answers", "answers": answers}], file)
        self.display = Display(work)
        self.env = dict(self.display.env)
        self.log_start = log_size()
        self.program = subprocess.Popen(
            [WINE_RUN, PROGRAM],
            env=program_environment(self.env, self.record_path,
                                    SKIFF_STANDIN_SCRIPT=windows_path(script_path), **more_env),
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.await_entry("the page's script", event="script_played")

    def await_entry(self, what, **fields):
        return wait_until(lambda: find_entry(self.record_path, **fields) or self.exited_early(),
                          what)

    def exited_early(self):
        if self.program.poll() is not None:
            raise AssertionError("the program ended with status %d" % self.program.returncode)
        return None

    def close_window(self):
        window = wait_until(lambda: find_main_window(self.env), "the program's window")
        subprocess.run(["wmctrl", "-ic", hex(window)], env=self.env, check=True)

    def finish(self):
        """The exit status, the record and the error output, once the program has ended."""
        try:
            status = self.program.wait(timeout=PATIENCE)
        finally:
            if self.program.poll() is None:
                self.program.kill()
            _, stderr = self.program.communicate()
            self.display.stop()
        with open(log_file(), "rb") as log:
            log.seek(self.log_start)
            self.log = log.read().decode("utf-8")
        return status, read_record(self.record_path), stderr


class ClosingWithStandIn(unittest.TestCase):
    def run_program(self, answers, user, **more_env):
        with tempfile.TemporaryDirectory() as work:
            run = Run(work, answers, **more_env)
            user(run)
            status, record, stderr = run.finish()
        self.log = run.log
        self.assertEqual(status, 0, stderr)
        self.assertEqual([e for e in record if "unexpected" in e], [])
        return record

    def page_calls(self, record):
        return [(e["method"], e["answer"]) for e in record
                if e.get("call") == "CallDevToolsProtocolMethod"]

    def closing_lines(self):
        return [line.split(" INFO closing: ", 1)[1] for line in self.log.splitlines()
                if " INFO closing: " in line]

    def test_each_answer_of_the_page_ends_with_the_window_closed(self):
        # The answer to one close, and how the window goes: with the page, or on a guard, as
        # the log says.
        came = "the window closed after Page.close: WindowCloseRequested came"
        cases = [
            ("closes", True, came),
            # The guard's time runs from the call's completion, not from the user's click.
            ("completes late, closes", True, came),
            ("silent", False,
             "the window closed after Page.close: no WindowCloseRequested within 2 s, the guard "
             "fired"),
            ("fails", False, "the window closed after Page.close: a DevTools protocol call failed"),
            ("refuses", False, "the window closed: Page.close was refused"),
        ]
        for answer, page_closes, line in cases:
            with self.subTest(answer=answer):
                record = self.run_program([answer], Run.close_window)
                self.assertEqual(self.page_calls(record),
                                 [("Page.enable", ""), ("Page.close", answer)])
                page_closed = any(e.get("event") == "close_requested" for e in record)
                self.assertEqual(page_closed, page_closes)
                self.assertEqual(self.closing_lines(), [line])

    def test_the_page_domain_is_on_before_the_first_close(self):
        record = self.run_program(["closes"], Run.close_window)
        processed = [e["method"] for e in record if e.get("event") == "devtools_call_processed"]
        self.assertEqual(processed, ["Page.enable", "Page.close"])

    def test_a_close_before_the_page_domain_is_on_closes_at_once(self):
        record = self.run_program(["asks, never answered"], Run.close_window,
                                  SKIFF_STANDIN_PAGE_ENABLE_DELAY_MS="3600000")
        self.assertEqual(self.page_calls(record), [("Page.enable", "")])
        self.assertEqual(self.closing_lines(), [])

    def test_a_question_no_browser_handler_shows_is_answered_leave(self):
        record = self.run_program(["asks, no browser handler"], Run.close_window)
        self.assertEqual(self.page_calls(record),
                         [("Page.enable", ""), ("Page.close", "asks, no browser handler"),
                          ("Page.handleJavaScriptDialog", "")])
        answer = next(e for e in record if e.get("method") == "Page.handleJavaScriptDialog"
                      and e.get("call"))
        self.assertEqual(answer["parameters"], {"accept": True})
        self.assertTrue(any(e.get("event") == "close_requested" for e in record))
        self.assertEqual(self.closing_lines(),
                         ["the window closed after Page.close: WindowCloseRequested came"])

    def test_stay_keeps_the_window_and_the_next_close_asks_again(self):
        def user(run):
            run.close_window()
            # The stand-in answers "Stay" long after the host's time-out, which must not fire
            # while the question shows.
            run.await_entry("the answer Stay", event="devtools_event", name=ANSWER,
                            parameters={"result": False, "userInput": ""})
            run.close_window()
            run.await_entry("the answer Leave", event="devtools_event", name=ANSWER,
                            parameters={"result": True, "userInput": ""})

        record = self.run_program(["asks, stays late", "asks, leaves"], user)
        self.assertEqual(self.page_calls(record),
                         [("Page.enable", ""), ("Page.close", "asks, stays late"),
                          ("Page.close", "asks, leaves")])
        self.assertEqual([e["name"] for e in record if e.get("event") == "close_requested"],
                         ["Page.close"])

    def test_a_second_close_while_the_question_shows_closes_at_once(self):
        def user(run):
            run.close_window()
            run.await_entry("the leave-page question", event="devtools_event", name=QUESTION)
            run.close_window()

        record = self.run_program(["asks, never answered"], user)
        self.assertEqual(self.page_calls(record),
                         [("Page.enable", ""), ("Page.close", "asks, never answered")])


if __name__ == "__main__":
    unittest.main()
