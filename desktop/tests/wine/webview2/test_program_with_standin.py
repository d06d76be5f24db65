"""The Windows program under Wine with the stand-in WebView2 runtime installed beside it.

The program finds the stand-in through the loader's browser-folder override; the stand-in
records every call the host makes and plays a page's events: the local origin's root and script,
calls to the endpoint (admitted, from a remote page, with a wrong key, with a malformed header),
a channel message, a new-window request and a page's window.close(). The test then closes the
window as the user would and expects exit status 0. A second run has the stand-in take its time
to create the environment, as a first start of the runtime does, and the user closes the window
during that wait.

Environment (set by CTest): SKIFF_PROGRAM, SKIFF_STANDIN_RUNTIME (the runtime folder),
SKIFF_WINE_RUN (the Wine runner script).
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from sessions import Display  # noqa: E402
from standin_program import (ERP, PATIENCE, PROGRAM, WINE_RUN, find_entry,  # noqa: E402
                             find_main_window, header, log_file, log_size, program_environment,
                             read_record, wait_until)
from wine_session import windows_path  # noqa: E402

ENDPOINT = "http://ipc.localhost/plugin%3Aapp%7Cversion"
OTHER_SITE = "https://other.example"

CALL_HEADERS = [["Content-Type", "application/json"], ["Skiff-Invoke-Key", "{invoke_key}"],
                ["Skiff-Callback", "1"], ["Skiff-Error", "2"]]

# What a page sends that must never reach the diagnostics log.
SECRETS = ["SECRET-QUERY", "SECRET-FRAGMENT", "MARKER-PAYLOAD", "MARKER-FILE", "MARKER-WRONG-KEY"]
PAYLOAD = json.dumps({"path": "C:\\Users\\user\\MARKER-FILE.txt", "note": "MARKER-PAYLOAD"})
OPEN_PATH = "http://ipc.localhost/plugin%3Aopener%7Copen_path"
PAGE_WITH_QUERY = ERP + "/orders?session=SECRET-QUERY#SECRET-FRAGMENT"

# The page events the diagnostics log records, and calls carrying what it must leave out.
LOG_EVENTS = [
    {"name": "first navigation", "kind": "navigation_completed", "success": True},
    {"name": "refused call with payload", "kind": "resource", "method": "POST", "uri": OPEN_PATH,
     "headers": CALL_HEADERS + [["Origin", ERP]], "body": PAYLOAD},
    {"name": "wrong key with payload", "kind": "resource", "method": "POST", "uri": OPEN_PATH,
     "headers": [["Content-Type", "application/json"], ["Skiff-Invoke-Key", "MARKER-WRONG-KEY"],
                 ["Skiff-Callback", "1"], ["Skiff-Error", "2"], ["Origin", ERP]], "body": PAYLOAD},
    {"name": "refused channel message", "kind": "message", "source": PAGE_WITH_QUERY,
     "message": json.dumps({"cmd": "plugin:opener|open_path", "callback": 5, "error": 6,
                            "payload": json.loads(PAYLOAD), "options": {},
                            "__skiffInvokeKey": "{invoke_key}"})},
    {"name": "failed navigation", "kind": "navigation_completed", "uri": PAGE_WITH_QUERY,
     "success": False, "web_error_status": 12},
    {"name": "render process", "kind": "process_failed", "process_failed_kind": 1},
]

PAGE_EVENTS = [
    {"name": "root", "kind": "resource", "method": "GET", "uri": "http://skiff.localhost/"},
    {"name": "script", "kind": "resource", "method": "GET",
     "uri": "http://skiff.localhost/main.js"},
    {"name": "local call", "kind": "resource", "method": "POST", "uri": ENDPOINT,
     "headers": CALL_HEADERS + [["Origin", "http://skiff.localhost"]], "body": "{}"},
    {"name": "remote call", "kind": "resource", "method": "POST", "uri": ENDPOINT,
     "headers": CALL_HEADERS + [["Origin", ERP]], "body": "{}"},
    {"name": "wrong key", "kind": "resource", "method": "POST", "uri": ENDPOINT,
     "headers": [["Content-Type", "application/json"], ["Skiff-Invoke-Key", "wrong"],
                 ["Skiff-Callback", "1"], ["Skiff-Error", "2"], ["Origin", ERP]], "body": "{}"},
    {"name": "malformed header", "kind": "resource", "method": "POST", "uri": ENDPOINT,
     "headers": [["Content-Type", "application/json"], ["Skiff-Invoke-Key", "{invoke_key}"],
                 ["Skiff-Callback", "-1"], ["Skiff-Error", "2"], ["Origin", ERP]], "body": "{}"},
    # A frame of another site and a frame of the local origin inside the ERP page.
    {"name": "call of a frame of another site", "kind": "resource", "method": "POST",
     "frame": OTHER_SITE, "uri": ENDPOINT, "headers": CALL_HEADERS + [["Origin", OTHER_SITE]],
     "body": "{}"},
    {"name": "local origin in a frame", "kind": "resource", "method": "GET",
     "frame": "http://skiff.localhost", "uri": "http://skiff.localhost/"},
    {"name": "call of the local frame", "kind": "resource", "method": "POST",
     "frame": "http://skiff.localhost", "uri": ENDPOINT,
     "headers": CALL_HEADERS + [["Origin", "http://skiff.localhost"]], "body": "{}"},
    {"name": "remote address holding the local host", "kind": "resource", "method": "GET",
     "uri": "http://remote.example/?to=me@skiff.localhost/x"},
    {"name": "channel message", "kind": "message", "source": ERP + "/",
     "message": json.dumps({"cmd": "plugin:app|version", "callback": 3, "error": 4,
                            "payload": {}, "options": {}, "__skiffInvokeKey": "{invoke_key}"})},
    {"name": "popup", "kind": "new_window", "uri": "https://example.com/"},
] + LOG_EVENTS + [
    {"name": "close", "kind": "close"},
]


LOG_LINE = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (INFO|WARN|ERROR|FATAL) ([a-z-]+): (.*)$")


class ProgramWithStandIn(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.record_path = os.path.join(cls.work.name, "record.jsonl")
        script_path = os.path.join(cls.work.name, "script.json")
        with open(script_path, "w", encoding="utf-8") as script:
            json.dump(PAGE_EVENTS, script)

        display = Display(cls.work.name)
        cls.env = dict(display.env)
        # The prefix, and with it the log, outlives a run: this run's lines start here.
        cls.log_start = log_size()
        program_env = program_environment(cls.env, cls.record_path,
                                          SKIFF_STANDIN_SCRIPT=windows_path(script_path))
        cls.program = subprocess.Popen([WINE_RUN, PROGRAM], env=program_env,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            wait_until(lambda: find_entry(cls.record_path, call="Close"),
                       "the host area to close")
            wait_until(lambda: find_entry(cls.record_path, event="response", name="local call"),
                       "the admitted call's answer")
            window = wait_until(lambda: find_main_window(cls.env), "the program's window")
            cls.alive_after_page_close = cls.program.poll() is None
            subprocess.run(["wmctrl", "-ic", hex(window)], env=cls.env, check=True)
            cls.exit_status = cls.program.wait(timeout=PATIENCE)
        finally:
            if cls.program.poll() is None:
                cls.program.kill()
            cls.stdout, cls.stderr = cls.program.communicate()
            display.stop()
        cls.record = read_record(cls.record_path)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def index(self, **fields):
        for i, entry in enumerate(self.record):
            if all(entry.get(k) == v for k, v in fields.items()):
                return i
        self.fail("no entry %r in the record" % fields)

    def response(self, name):
        return self.record[self.index(event="response", name=name)]

    # ---------------------------------------------------------------------------------------

    def test_passes_the_profile_folder_arguments_and_language(self):
        created = self.record[self.index(call="CreateWebViewEnvironmentWithOptionsInternal")]
        self.assertTrue(created["single_threaded_apartment"])
        self.assertTrue(created["user_data_folder"].endswith(
            "\\AppData\\Local\\com.corvanta.erp"), created["user_data_folder"])
        options = created["options"]
        self.assertEqual(options["additional_browser_arguments"],
                         "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
                         "--autoplay-policy=no-user-gesture-required")
        self.assertEqual(options["language"], "en-US")
        self.assertEqual([s["name"] for s in options["custom_schemes"]], ["skiff", "ipc"])

    def test_applies_each_setting_before_the_first_navigation(self):
        navigate = self.index(call="Navigate")
        # The window's address, then the page the user was on once more after its render
        # process exited.
        self.assertEqual([e["uri"] for e in self.record if e.get("call") == "Navigate"],
                         [ERP + "/", PAGE_WITH_QUERY])
        for setting, value in [("put_IsStatusBarEnabled", False),
                               ("put_AreDefaultContextMenusEnabled", True),
                               ("put_AreDevToolsEnabled", False),
                               ("put_IsScriptEnabled", True),
                               ("put_IsZoomControlEnabled", False),
                               ("put_IsPinchZoomEnabled", False),
                               ("put_IsSwipeNavigationEnabled", False),
                               ("put_IsNonClientRegionSupportEnabled", True),
                               ("put_AllowExternalDrop", False)]:
            with self.subTest(setting):
                at = self.index(call=setting)
                self.assertLess(at, navigate)
                self.assertEqual(self.record[at]["value"], value)

    def test_registers_four_scripts_in_order_before_the_navigation(self):
        scripts = [e["script"] for e in self.record
                   if e.get("call") == "AddScriptToExecuteOnDocumentCreated"]
        self.assertEqual(len(scripts), 4)
        self.assertIn("const invokeKey = ", scripts[0], "the page bridge first")
        self.assertIn("postMessage", scripts[3], "window.ipc last")
        self.assertIn("window.chrome.webview.postMessage", scripts[3])
        added = [i for i, e in enumerate(self.record) if e.get("event") == "script_added"]
        self.assertEqual(len(added), 4)
        self.assertLess(added[-1], self.index(call="Navigate"))

    def test_serves_the_local_origin(self):
        for name, content_type in [("root", "text/html"), ("script", "text/javascript")]:
            with self.subTest(name):
                answer = self.response(name)
                self.assertEqual(answer["status"], 200)
                self.assertEqual(header(answer["headers"], "Content-Type"), content_type)
                self.assertEqual(header(answer["headers"], "Access-Control-Allow-Origin"), ERP)
        self.assertIn("<html", self.response("root")["body"].lower())

    def test_answers_the_endpoint(self):
        local = self.response("local call")
        self.assertEqual(local["status"], 200)
        self.assertEqual(header(local["headers"], "Skiff-Reply-Status"), "ok")
        self.assertEqual(json.loads(local["body"]), "1.0.0")

        remote = self.response("remote call")
        self.assertEqual(header(remote["headers"], "Skiff-Reply-Status"), "error")
        self.assertEqual(json.loads(remote["body"]),
                         "Command plugin:app|version not allowed by ACL")
        self.assertEqual(header(remote["headers"], "Access-Control-Allow-Origin"), "*")

        malformed = self.response("malformed header")
        self.assertEqual(malformed["status"], 500)
        self.assertEqual(header(malformed["headers"], "Content-Type"), "text/plain")
        self.assertEqual(malformed["body"], "Skiff-Callback header value must be a numeric string")

        # A wrong key gets no reply: the request stays open while its page lives, and the shell
        # completes it once the page is gone with an answer no page can read.
        for answer in (e for e in self.record
                       if e.get("event") == "response" and e.get("name") == "wrong key"):
            self.assertEqual(answer["status"], 503)
            self.assertIsNone(header(answer["headers"], "Access-Control-Allow-Origin"))
            self.assertIsNone(header(answer["headers"], "Skiff-Reply-Status"))
        self.assertIn("wrong invoke key", self.stderr)

    def test_answers_the_requests_of_frames_of_every_origin(self):
        # Handed to the shell, never to whatever listens on the loopback interface; the admission
        # refuses the other site's call as it refuses the ERP page's.
        for name in ("call of a frame of another site", "local origin in a frame",
                     "call of the local frame"):
            with self.subTest(name):
                self.assertIsNone(find_entry(self.record_path, event="not_intercepted", name=name))
        other = self.response("call of a frame of another site")
        self.assertEqual(header(other["headers"], "Skiff-Reply-Status"), "error")
        self.assertEqual(json.loads(other["body"]),
                         "Command plugin:app|version not allowed by ACL")
        frame = self.response("local origin in a frame")
        self.assertEqual(frame["status"], 200)
        self.assertIn("<html", frame["body"].lower())
        local = self.response("call of the local frame")
        self.assertEqual(header(local["headers"], "Skiff-Reply-Status"), "ok")
        self.assertEqual(json.loads(local["body"]), "1.0.0")

    def test_leaves_a_remote_address_a_filter_took_to_the_network(self):
        name = "remote address holding the local host"
        self.index(event="no_response", name=name)
        self.assertIsNone(find_entry(self.record_path, event="response", name=name))

    def test_no_channel_reply_reaches_a_closed_page(self):
        # The refusal travels back through the loop while the page goes on; whatever reply
        # comes after the page has closed its window must go nowhere.
        delivered = self.index(event="message_delivered", name="channel message")
        closed = self.index(call="Close")
        replies = [(i, e["script"]) for i, e in enumerate(self.record)
                   if e.get("call") == "ExecuteScript"]
        for at, script in replies:
            self.assertTrue(delivered < at < closed, script)
            self.assertIn("not allowed by ACL", script)

    def test_opens_no_new_window(self):
        self.assertTrue(self.record[self.index(event="new_window", name="popup")]["handled"])

    def test_close_request_destroys_only_the_host_area(self):
        requested = self.index(event="close_requested", name="close")
        closed = self.index(call="Close")
        self.assertLess(requested, closed)
        self.assertTrue(self.record[closed]["parent_alive"])
        self.assertTrue(self.alive_after_page_close)

    def test_the_window_still_closes_with_status_0(self):
        self.assertEqual(self.exit_status, 0, self.stderr)

    def log_lines(self):
        with open(log_file(), "rb") as log:
            log.seek(self.log_start)
            text = log.read().decode("utf-8")
        lines = [LOG_LINE.match(line) for line in text.splitlines()]
        self.assertNotIn(None, lines, text)
        return [line.group(1, 2, 3) for line in lines], text

    def test_the_log_holds_the_start_the_navigations_and_the_process_failure(self):
        lines, text = self.log_lines()
        expected = [
            ("INFO", "start", r"Corvanta ERP 1\.0\.0, Skiff 1\.0\.0, bundle \S+"),
            ("INFO", "start", r"os Windows \d+\.\d+ build \d+"),
            ("INFO", "start", r"runtime WebView2 of a browser folder given by environment or "
                              r"policy \(version unknown\)"),
            ("INFO", "navigation", r"first navigation to https://erp\.corvanta\.com/ loaded"),
            ("WARN", "navigation", r"navigation to https://erp\.corvanta\.com/orders failed: "
                                   r"cannot connect \(web error status 12\)"),
            ("ERROR", "page-process", r"the render process exited \(process failed kind 1\) "
                                      r"showing https://erp\.corvanta\.com/orders "
                                      r"\(1 ended this run\)"),
            ("INFO", "exit", r"the last window closed; exit code 0"),
        ]
        at = [next((i for i, (level, subject, line) in enumerate(lines)
                    if (level, subject) == want[:2] and re.fullmatch(want[2], line)), None)
              for want in expected]
        self.assertNotIn(None, at, text)
        self.assertEqual(at, sorted(at), text)

    def test_nothing_a_page_sends_reaches_the_log(self):
        lines, text = self.log_lines()
        bridge = [line for level, subject, line in lines if subject == "bridge"]
        self.assertTrue(any(line.startswith("dropped a page call that presented a wrong invoke key")
                            for line in bridge), text)
        self.assertIn("refused plugin:opener|open_path from https://erp.corvanta.com/ in window "
                      "main: not allowed by the access table", text)
        self.assertIn("refused plugin:opener|open_path from https://erp.corvanta.com/orders in "
                      "window main: not allowed by the access table", text)
        scripts = [e["script"] for e in self.record
                   if e.get("call") == "AddScriptToExecuteOnDocumentCreated"]
        key = json.loads(re.search(r"const invokeKey = (\"[^\"]+\");", scripts[0]).group(1))
        for secret in SECRETS + [key]:
            with self.subTest(secret=secret):
                self.assertNotIn(secret, text)

    def test_calls_nothing_undeclared(self):
        self.assertEqual([e for e in self.record if "unexpected" in e], [])


class OnAnOlderRuntime(unittest.TestCase):
    """A runtime older than the request source kinds (ICoreWebView2_22): the filters are added
    with the call it has, and the log says once that frames of other origins are not covered."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.record_path = os.path.join(cls.work.name, "record.jsonl")
        script_path = os.path.join(cls.work.name, "script.json")
        with open(script_path, "w", encoding="utf-8") as script:
            json.dump([{"name": "answers", "kind": "close_answers", "answers": ["closes"]}],
                      script)
        display = Display(cls.work.name)
        cls.env = dict(display.env)
        cls.log_start = log_size()
        program_env = program_environment(cls.env, cls.record_path,
                                          SKIFF_STANDIN_SCRIPT=windows_path(script_path),
                                          SKIFF_STANDIN_WITHOUT_SOURCE_KINDS="1")
        cls.program = subprocess.Popen([WINE_RUN, PROGRAM], env=program_env,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            wait_until(lambda: find_entry(cls.record_path, event="script_played"),
                       "the page's script")
            window = wait_until(lambda: find_main_window(cls.env), "the program's window")
            subprocess.run(["wmctrl", "-ic", hex(window)], env=cls.env, check=True)
            cls.exit_status = cls.program.wait(timeout=PATIENCE)
        finally:
            if cls.program.poll() is None:
                cls.program.kill()
            cls.stdout, cls.stderr = cls.program.communicate()
            display.stop()
        cls.record = read_record(cls.record_path)
        with open(log_file(), "rb") as log:
            log.seek(cls.log_start)
            cls.log = log.read().decode("utf-8")

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_adds_the_filters_with_the_call_it_has(self):
        self.assertEqual(self.exit_status, 0, self.stderr)
        self.assertEqual([e["uri"] for e in self.record
                          if e.get("call") == "AddWebResourceRequestedFilter"],
                         ["http://skiff.localhost/*", "http://*@skiff.localhost/*",
                          "http://ipc.localhost/*", "http://*@ipc.localhost/*"])
        self.assertEqual([e for e in self.record if "unexpected" in e], [])

    def test_says_once_that_frames_of_other_origins_are_not_covered(self):
        lines = [line for line in self.log.splitlines()
                 if "WARN webview: this runtime has no request source kinds" in line]
        self.assertEqual(len(lines), 1, self.log)
        self.assertIn("requests of frames of other origins and of workers are not handed to the "
                      "shell", lines[0])


class ClosedWhileTheWebViewIsCreated(unittest.TestCase):
    """The window is on screen while the runtime creates the environment, which the stand-in
    delays far beyond the test; the user closes the window during the wait."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.record_path = os.path.join(cls.work.name, "record.jsonl")
        display = Display(cls.work.name)
        cls.env = dict(display.env)
        program_env = program_environment(cls.env, cls.record_path,
                                          SKIFF_STANDIN_ENVIRONMENT_DELAY_MS="3600000")
        cls.program = subprocess.Popen([WINE_RUN, PROGRAM], env=program_env,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            wait_until(lambda: find_entry(cls.record_path, event="environment_delayed"),
                       "the environment's creation to start")
            window = wait_until(lambda: find_main_window(cls.env), "the program's window")
            subprocess.run(["wmctrl", "-ic", hex(window)], env=cls.env, check=True)
            cls.exit_status = cls.program.wait(timeout=PATIENCE)
        finally:
            if cls.program.poll() is None:
                cls.program.kill()
            cls.stdout, cls.stderr = cls.program.communicate()
            display.stop()
        cls.record = read_record(cls.record_path)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_the_program_ends_with_status_0(self):
        self.assertEqual(self.exit_status, 0, self.stderr)
        self.assertNotIn("stopped at", self.stderr)

    def test_nothing_is_asked_of_a_web_view_that_does_not_exist(self):
        self.assertEqual([e for e in self.record if "call" in e],
                         [e for e in self.record
                          if e.get("call") == "CreateWebViewEnvironmentWithOptionsInternal"])
        self.assertEqual([e for e in self.record if "unexpected" in e], [])


if __name__ == "__main__":
    unittest.main()
