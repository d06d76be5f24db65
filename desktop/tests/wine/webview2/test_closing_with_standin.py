"""Closing the Windows program's window under Wine with the stand-in WebView2 runtime: the host
asks the page through the DevTools protocol (Page.enable, then Page.close), and the stand-in's
page answers each close as the case's script says: it closes at once, asks the leave-page
question and the user stays or leaves, or the runtime fails the call, or never answers. Every
case ends with the window closed and status 0; after "Stay" the window is still open and the
next close asks the page again.

Environment (set by CTest): as for test_program_with_standin.py.
"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from standin_program import ProgramRun  # noqa: E402

QUESTION = "Page.javascriptDialogOpening"
ANSWER = "Page.javascriptDialogClosed"


class ClosingWithStandIn(unittest.TestCase):
    def run_program(self, answers, user, **more_env):
        """Runs the program whose page answers closes with `answers`; `user(run)` acts once the
        page's script has played."""
        with tempfile.TemporaryDirectory() as work:
            run = ProgramRun(work, [{"name": "answers", "kind": "close_answers",
                                     "answers": answers}], **more_env)
            try:
                run.await_entry("the page's script", event="script_played")
                user(run)
            except BaseException:
                run.stop()
                raise
            status = run.finish()
        self.log = run.log
        self.assertEqual(status, 0, run.stderr)
        self.assertEqual([e for e in run.record if "unexpected" in e], [])
        return run.record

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
                record = self.run_program([answer], ProgramRun.close_window)
                self.assertEqual(self.page_calls(record),
                                 [("Page.enable", ""), ("Page.close", answer)])
                page_closed = any(e.get("event") == "close_requested" for e in record)
                self.assertEqual(page_closed, page_closes)
                self.assertEqual(self.closing_lines(), [line])

    def test_the_page_domain_is_on_before_the_first_close(self):
        record = self.run_program(["closes"], ProgramRun.close_window)
        processed = [e["method"] for e in record if e.get("event") == "devtools_call_processed"]
        self.assertEqual(processed, ["Page.enable", "Page.close"])

    def test_a_close_before_the_page_domain_is_on_closes_at_once(self):
        record = self.run_program(["asks, never answered"], ProgramRun.close_window,
                                  SKIFF_STANDIN_PAGE_ENABLE_DELAY_MS="3600000")
        self.assertEqual(self.page_calls(record), [("Page.enable", "")])
        self.assertEqual(self.closing_lines(), [])

    def test_a_question_no_browser_handler_shows_is_answered_leave(self):
        record = self.run_program(["asks, no browser handler"], ProgramRun.close_window)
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
