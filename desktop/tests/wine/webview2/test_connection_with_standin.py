"""The Windows program's connection recovery under Wine with the stand-in WebView2 runtime.

Each case runs the program with a script of page events per address: a navigation that fails
at the network level, a render process that keeps dying, a browser process that exits. The
stand-in records where the host navigates and what the local origin answers the connection
page's "/connection-state" request; then the window is closed as the user would, and the
program must end with status 0.

Environment (set by CTest): as for test_program_with_standin.py.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from standin_program import (ERP, ProgramRun, find_entry, read_record,  # noqa: E402
                             wait_until)

CONNECTION_PAGE = "http://skiff.localhost/connection.html"
STATE_REQUEST = {"name": "connection state", "kind": "resource", "method": "GET",
                 "uri": "http://skiff.localhost/connection-state"}


def run_program(test_class, script, until, user=None, **more_env):
    """Runs the program with `script` until the record has an entry with the fields `until`,
    lets `user(record_path, env)` act, then closes its window; keeps the record, the exit status
    and this run's log text."""
    with tempfile.TemporaryDirectory() as work:
        run = ProgramRun(work, script, **more_env)
        try:
            run.await_entry("the record entry %r" % until, **until)
            run.main_window()
            if user:
                user(run.record_path, run.env)
            run.close_window()
        except BaseException:
            run.stop()
            raise
        test_class.exit_status = run.finish()
    test_class.stdout, test_class.stderr = run.stdout, run.stderr
    test_class.record = run.record
    test_class.log = run.log


class Recovery:
    """What every case checks; each case runs the program in its setUpClass."""

    def navigations(self):
        return [e["uri"] for e in self.record if e.get("call") == "Navigate"]

    def connection_state(self):
        answers = [e for e in self.record
                   if e.get("event") == "response" and e.get("name") == "connection state"]
        self.assertTrue(answers, "the connection page asked for the state")
        self.assertEqual(answers[0]["status"], 200)
        self.assertNotIn("Access-Control-Allow-Origin", answers[0]["headers"],
                         "the state is for the local origin only")
        return json.loads(answers[0]["body"])

    def test_the_window_still_closes_with_status_0(self):
        self.assertEqual(self.exit_status, 0, self.stderr)

    def test_calls_nothing_undeclared(self):
        self.assertEqual([e for e in self.record if "unexpected" in e], [])


class AFailedNavigation(Recovery, unittest.TestCase):
    """Failed navigations of the window: only one the runtime replaced by its error page is a
    connection failure; a download, a stop and a navigation the shell cancelled keep the page."""

    @classmethod
    def setUpClass(cls):
        run_program(cls, {
            ERP + "/": [
                {"name": "download", "kind": "navigation_completed", "uri": ERP + "/export.csv",
                 "success": False, "web_error_status": 9},
                {"name": "stopped by the user", "kind": "navigation_completed",
                 "uri": ERP + "/slow", "success": False, "web_error_status": 14},
                {"name": "cancelled by the shell", "kind": "navigation",
                 "uri": "http://erp.localhost/"},
                {"name": "cancelled by the shell, completed", "kind": "navigation_completed",
                 "uri": "http://erp.localhost/", "success": False, "web_error_status": 9},
                {"name": "server not found", "kind": "navigation_completed",
                 "uri": ERP + "/orders?id=7", "success": False, "web_error_status": 13,
                 "error_page": True},
            ],
            CONNECTION_PAGE: [STATE_REQUEST],
        }, {"event": "response", "name": "connection state"})

    def test_only_the_failure_on_the_error_page_leads_to_the_connection_page(self):
        self.assertEqual(self.navigations(), [ERP + "/", CONNECTION_PAGE])
        shown = next(i for i, e in enumerate(self.record)
                     if e.get("call") == "Navigate" and e["uri"] == CONNECTION_PAGE)
        completed = [i for i, e in enumerate(self.record)
                     if e.get("event") == "navigation_completed"]
        # Navigated while the runtime reported the last failure, and not before.
        self.assertLess(completed[-2], shown)
        self.assertLess(shown, completed[-1])
        self.assertTrue(next(e for e in self.record if e.get("event") == "navigation_starting"
                             and e["uri"] == "http://erp.localhost/")["cancelled"])

    def test_the_connection_page_learns_the_failure_from_the_shell(self):
        self.assertEqual(self.connection_state(), {
            "kind": "host-not-found", "address": ERP + "/orders",
            "retry": ERP + "/orders?id=7", "retryIn": 2})

    def test_the_log_says_the_connection_page_was_shown(self):
        self.assertRegex(self.log, r"WARN connection: connection page shown \(host-not-found\) "
                                   r"for https://erp\.corvanta\.com/orders, attempt 1\n")


class ARenderProcessThatKeepsDying(Recovery, unittest.TestCase):
    """The page's render process exits on each visit: the page is loaded again three times, the
    fourth end in a row shows the connection page."""

    @classmethod
    def setUpClass(cls):
        ends = [(1, 1), (2, 1), (3, 1), (4, 1)]  # (visit, process failed kind)
        run_program(cls, {
            ERP + "/": [{"name": "loaded", "kind": "navigation_completed", "success": True}] + [
                {"name": "process end %d" % visit, "kind": "process_failed",
                 "process_failed_kind": kind, "visit": visit} for visit, kind in ends],
            CONNECTION_PAGE: [STATE_REQUEST],
        }, {"event": "response", "name": "connection state"})

    def test_reloads_the_page_then_shows_the_connection_page(self):
        self.assertEqual(self.navigations(), [ERP + "/"] * 4 + [CONNECTION_PAGE])

    def test_the_connection_page_says_the_page_stopped_working(self):
        self.assertEqual(self.connection_state(), {
            "kind": "stopped-working", "address": ERP + "/", "retry": ERP + "/",
            "retryIn": None})

    def test_the_log_holds_the_reloads_and_the_stop(self):
        reloads = re.findall(r"WARN connection: page process ended: reloading "
                             r"https://erp\.corvanta\.com/\n", self.log)
        self.assertEqual(len(reloads), 3, self.log)
        self.assertIn("ERROR connection: page process ended more than 3 times in a row: "
                      "the page stopped working\n", self.log)


HANG_QUESTION = "^Corvanta ERP is not responding$"
ASKED = "WARN connection: the page has not responded for a while: the user is asked\n"


def hang_questions(env):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", HANG_QUESTION],
                           env=env, capture_output=True, text=True)
    return found.stdout.split()


def answer_hang_question(keys):
    """The user who waits for the question and answers it with `keys`, once the runtime has
    reported the hang again since it showed (which must bring no second question)."""
    def user(record_path, env):
        question = wait_until(lambda: hang_questions(env), "the question about the page")[0]
        reports = len([e for e in read_record(record_path) if e.get("event") == "process_failed"])
        wait_until(lambda: len([e for e in read_record(record_path)
                                if e.get("event") == "process_failed"]) > reports + 1,
                   "two more reports of the hang")
        user.navigations_before_the_answer = [e["uri"] for e in read_record(record_path)
                                              if e.get("call") == "Navigate"]
        user.questions_before_the_answer = len(hang_questions(env))
        if keys:
            subprocess.run(["xdotool", "windowactivate", "--sync", question], env=env, check=True)
            subprocess.run(["xdotool", "key", *keys], env=env, check=True)
        wait_until(lambda: not hang_questions(env), "the question to go")
        if not keys:
            user.recovered_first = bool(find_entry(record_path, event="page_responds"))
        wait_until(lambda: find_entry(record_path, event="page_responds")
                   or find_entry(record_path, call="Close"), "the page to respond or go")
    return user


class APageThatHangs(Recovery):
    """The page's script runs for a long time: the runtime reports the render process
    unresponsive every 2 s until it responds again. The user is asked once, after a while, and
    nothing is reloaded without the answer."""

    keys = None
    reports = 10

    @classmethod
    def setUpClass(cls):
        cls.user = answer_hang_question(cls.keys)
        run_program(cls, {
            ERP + "/": [
                {"name": "loaded", "kind": "navigation_completed", "success": True},
                {"name": "long script", "kind": "hangs", "reports": cls.reports, "every_ms": 2000},
            ],
        }, {"event": "process_failed"}, cls.user)

    def test_asks_once_and_reloads_nothing_before_the_answer(self):
        self.assertEqual(self.user.navigations_before_the_answer, [ERP + "/"])
        self.assertEqual(self.user.questions_before_the_answer, 1)
        self.assertEqual(self.log.count(ASKED), 1, self.log)


class WaitKeepsTheHungPage(APageThatHangs, unittest.TestCase):
    keys = ["Return"]
    reports = 14

    def test_the_page_is_kept(self):
        self.assertEqual(self.navigations(), [ERP + "/"])
        self.assertIn("INFO connection: the user waits for the page\n", self.log)


class APageThatRespondsAgainClosesTheQuestion(APageThatHangs, unittest.TestCase):
    def test_the_question_goes_by_itself_and_the_page_is_kept(self):
        self.assertTrue(self.user.recovered_first)
        self.assertEqual(self.navigations(), [ERP + "/"])
        self.assertIn("INFO connection: the page responds again\n", self.log)


class ReloadPageMakesTheWebViewAgain(APageThatHangs, unittest.TestCase):
    keys = ["alt+r"]
    reports = 1000

    def test_the_hung_web_view_is_closed_and_the_page_loaded_in_a_new_one(self):
        self.assertEqual(self.navigations(), [ERP + "/", ERP + "/"])
        closed = next(i for i, e in enumerate(self.record) if e.get("call") == "Close")
        controllers = [i for i, e in enumerate(self.record)
                       if e.get("call") == "CreateCoreWebView2Controller"]
        self.assertEqual(len(controllers), 2)
        self.assertLess(closed, controllers[1])


class ABrowserProcessThatExits(Recovery, unittest.TestCase):
    """The browser process exits while the user is on another page of the ERP: the web view is
    created again in the same window, with every setting and script, at that page."""

    @classmethod
    def setUpClass(cls):
        run_program(cls, {
            ERP + "/": [
                {"name": "to the orders", "kind": "navigation_completed", "uri": ERP + "/orders",
                 "success": True},
                {"name": "browser process exited", "kind": "process_failed",
                 "process_failed_kind": 0},
            ],
            ERP + "/orders": [
                {"name": "local origin", "kind": "resource", "method": "GET",
                 "uri": "http://skiff.localhost/"},
            ],
        }, {"event": "response", "name": "local origin"})

    def indexes(self, **fields):
        return [i for i, e in enumerate(self.record)
                if all(e.get(k) == v for k, v in fields.items())]

    def test_creates_the_web_view_again_and_loads_the_page_the_user_was_on(self):
        self.assertEqual(self.navigations(), [ERP + "/", ERP + "/orders"])
        environments = self.indexes(call="CreateWebViewEnvironmentWithOptionsInternal")
        controllers = self.indexes(call="CreateCoreWebView2Controller")
        self.assertEqual(len(environments), 2)
        self.assertEqual(len(controllers), 2)
        exited = self.indexes(event="process_failed", name="browser process exited")[0]
        closed = self.indexes(call="Close")[0]
        self.assertLess(exited, closed)
        self.assertLess(closed, environments[1])
        self.assertEqual(self.record[controllers[1]]["class"], "SkiffWebviewHost")

    def test_the_new_web_view_has_the_settings_and_scripts_before_its_navigation(self):
        second = self.indexes(call="Navigate")[1]
        first_environment, second_environment = self.indexes(
            call="CreateWebViewEnvironmentWithOptionsInternal")
        for call in ["put_IsScriptEnabled", "put_AreDevToolsEnabled", "add_WebResourceRequested",
                     "AddWebResourceRequestedFilterWithRequestSourceKinds",
                     "AddScriptToExecuteOnDocumentCreated"]:
            with self.subTest(call):
                self.assertTrue(any(second_environment < i < second
                                    for i in self.indexes(call=call)))
        self.assertEqual(self.record[first_environment]["options"],
                         self.record[second_environment]["options"])
        self.assertEqual(self.record[self.indexes(event="response", name="local origin")[0]]
                         ["status"], 200)

    def test_the_gone_web_view_is_asked_nothing(self):
        self.assertEqual([e for e in self.record if e.get("webview_gone")], [])


def browser_exit_script(**exit):
    return {
        ERP + "/": [
            {"name": "to the orders", "kind": "navigation_completed", "uri": ERP + "/orders",
             "success": True},
            dict({"name": "browser process exited", "kind": "process_failed",
                  "process_failed_kind": 0}, **exit),
        ],
        ERP + "/orders": [
            {"name": "local origin", "kind": "resource", "method": "GET",
             "uri": "http://skiff.localhost/"},
        ],
    }


class BrowserExit(Recovery):
    """The browser process exits; the runtime says so with ProcessFailed and, in no guaranteed
    order, BrowserProcessExited, and the profile folder is free only after the latter. The web
    view is made again, at the page the user was on, however the events come; a creation that
    fails is tried again."""

    def indexes(self, **fields):
        return [i for i, e in enumerate(self.record)
                if all(e.get(k) == v for k, v in fields.items())]

    def test_no_environment_is_made_while_the_old_browser_holds_the_profile_folder(self):
        self.assertEqual(self.indexes(event="profile_folder_in_use"), [])
        exited = self.indexes(event="browser_process_exited")[0]
        environments = self.indexes(call="CreateWebViewEnvironmentWithOptionsInternal")
        self.assertLess(exited, environments[1])

    def test_the_page_the_user_was_on_comes_back(self):
        self.assertEqual(self.navigations(), [ERP + "/", ERP + "/orders"])


class TheExitEventComesLater(BrowserExit, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        run_program(cls, browser_exit_script(exit_event="later"),
                    {"event": "response", "name": "local origin"})


class TheExitEventComesFirstAndTheFirstCreationIsRefused(BrowserExit, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        run_program(cls, browser_exit_script(exit_event="first"),
                    {"event": "response", "name": "local origin"},
                    SKIFF_STANDIN_REFUSE_CREATIONS="2")

    def test_the_refused_creation_is_tried_again(self):
        self.assertEqual(len(self.indexes(event="creation_refused")), 1)
        self.assertEqual(len(self.indexes(call="CreateWebViewEnvironmentWithOptionsInternal")), 3)
        self.assertIn("ERROR connection: the web view could not be created again (try 1): ",
                      self.log)


class ARuntimeWithoutTheExitEvent(BrowserExit, unittest.TestCase):
    """Older runtimes lack ICoreWebView2Environment5: the web view is made again after a short
    wait instead."""

    @classmethod
    def setUpClass(cls):
        run_program(cls, browser_exit_script(), {"event": "response", "name": "local origin"},
                    SKIFF_STANDIN_WITHOUT_ENVIRONMENT5="1")

    def test_asks_for_no_event_it_does_not_have(self):
        self.assertEqual(self.indexes(call="add_BrowserProcessExited"), [])
        self.assertEqual(self.indexes(event="browser_process_exited")[0:1],
                         self.indexes(event="browser_process_exited", heard=False)[0:1])


class AWebViewThatCannotBeMadeAgain(Recovery, unittest.TestCase):
    """Every try within a minute fails: the window shows the connection page saying that the
    page stopped working, never nothing."""

    @classmethod
    def setUpClass(cls):
        run_program(cls, dict(browser_exit_script(), **{CONNECTION_PAGE: [STATE_REQUEST]}),
                    {"event": "response", "name": "connection state"},
                    SKIFF_STANDIN_REFUSE_CREATIONS="2,3,4,5,6")

    def test_the_connection_page_says_the_page_stopped_working(self):
        self.assertEqual(self.navigations(), [ERP + "/", CONNECTION_PAGE])
        self.assertEqual(self.connection_state(), {
            "kind": "stopped-working", "address": ERP + "/orders", "retry": ERP + "/orders",
            "retryIn": None})
        self.assertIn("(try 5)", self.log)


class ClosedWhileTheWebViewIsCreatedAgain(unittest.TestCase):
    """The browser process exits, and the runtime takes far longer than the test to create the
    new environment (the stand-in delays the second creation); the user closes the window during
    that wait."""

    @classmethod
    def setUpClass(cls):
        run_program(cls, {ERP + "/": [{"name": "browser process exited", "kind": "process_failed",
                                       "process_failed_kind": 0}]},
                    {"event": "environment_delayed"},
                    SKIFF_STANDIN_ENVIRONMENT_DELAY_MS="0,3600000")

    def test_the_program_ends_with_status_0(self):
        self.assertEqual(self.exit_status, 0, self.stderr)
        self.assertNotIn("stopped at", self.stderr)

    def test_nothing_is_asked_of_a_web_view_that_does_not_exist(self):
        creations = [i for i, e in enumerate(self.record)
                     if e.get("call") == "CreateWebViewEnvironmentWithOptionsInternal"]
        self.assertEqual(len(creations), 2)
        self.assertEqual([e for e in self.record[creations[1] + 1:] if "call" in e], [])
        self.assertEqual([e for e in self.record if "unexpected" in e], [])


if __name__ == "__main__":
    unittest.main()
