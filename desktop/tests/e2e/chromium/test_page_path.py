"""The Windows page path in Chromium: the local origin, the call endpoint with its CORS
preflight, the message channel when a content-security policy or the browser's local network
access checks block the endpoint, the admission check for a remote page, and the link opener's
click script.

Run by CTest in the e2e build (CORVANTA_PAGE_PATH_SERVER is the test server program).
"""
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from harness import allowed_commands  # noqa: E402
from webview_host import (ENDPOINT, LOCAL_ORIGIN, REMOTE_ORIGIN, WebviewHost)  # noqa: E402

PRODUCT_NAME = "Corvanta ERP"
IDENTIFIER = "com.corvanta.erp"
JS_REFERENCE = "https://developer.mozilla.org/en-US/docs/Web/JavaScript"

# Settles a call of the page bridge into {ok, value}.
SETTLE = ("(cmd, args) => window.__SKIFF_INTERNALS__.invoke(cmd, args).then("
          "(value) => ({ok: true, value}), (value) => ({ok: false, value}))")


def requests(records, method=None, prefix=""):
    return [r["request"] for r in records if "request" in r
            and (method is None or r["request"]["method"] == method)
            and r["request"]["url"].startswith(prefix)]


def reached(records):
    return [r for r in records if "reached" in r or "opened" in r]


class PagePath(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.host = WebviewHost()

    @classmethod
    def tearDownClass(cls):
        cls.host.close()
        # The wrong-key lines aside, the server reports nothing (no sanitizer report either).
        reports = [line for line in cls.host.diagnostics.since(0) if "invoke key" not in line]
        if reports:
            raise AssertionError("the test server reported: " + "\n".join(reports))

    def setUp(self):
        self.view = self.host.open_view()
        self.addCleanup(self.view.close)

    def invoke(self, command, args=None):
        return self.view.evaluate("(%s)(%s, %s)" % (SETTLE, json.dumps(command),
                                                    json.dumps(args or {})))

    def test_starter_page_renders_light_and_dark(self):
        mark = self.host.records.mark()
        self.view.navigate(LOCAL_ORIGIN + "/")
        page = self.view.evaluate(
            "({title: document.title, heading: document.querySelector('h1').textContent,"
            " images: [...document.images].map((i) => i.naturalWidth),"
            " shell: window.isSkiff, ipcFrozen: Object.isFrozen(window.ipc)})")
        self.assertEqual(page["title"], "Skiff App")
        self.assertEqual(page["heading"], "Welcome to Skiff")
        self.assertTrue(all(width > 0 for width in page["images"]), page["images"])
        self.assertEqual((page["shell"], page["ipcFrozen"]), (True, True))
        fetched = {r["url"] for r in requests(self.host.records.since(mark), "GET", LOCAL_ORIGIN)}
        for path in ("/", "/styles.css", "/main.js", "/assets/javascript.svg"):
            self.assertIn(LOCAL_ORIGIN + path, fetched)

        background = "getComputedStyle(document.documentElement).backgroundColor"
        for scheme, colour in (("light", (0xf6, 0xf6, 0xf6)), ("dark", (0x2f, 0x2f, 0x2f))):
            with self.subTest(scheme=scheme):
                self.view.call("Emulation.setEmulatedMedia",
                               {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
                self.assertEqual(self.view.evaluate(background), "rgb(%d, %d, %d)" % colour)
                self.assertEqual(self.view.screenshot("starter_page_%s.png" % scheme), colour)

    def test_local_page_reaches_a_plugin_through_the_endpoint_after_the_preflight(self):
        self.view.navigate(LOCAL_ORIGIN + "/index.html")
        mark, channel = self.host.records.mark(), self.host.channel.mark()
        # No other test calls this command: the browser has no preflight of it cached.
        self.assertEqual(self.invoke("plugin:app|identifier"), {"ok": True, "value": IDENTIFIER})
        self.host.sync()
        since = self.host.records.since(mark)
        endpoint = [r["method"] for r in requests(since, prefix=ENDPOINT)]
        self.assertEqual(endpoint, ["OPTIONS", "POST"])
        self.assertIn({"reached": "app|identifier", "origin": LOCAL_ORIGIN}, since)
        self.assertEqual(self.host.channel.since(channel), [])

    def test_local_page_under_a_policy_falls_back_to_the_channel(self):
        self.view.navigate(LOCAL_ORIGIN + "/chromium/csp.html")
        mark, channel = self.host.records.mark(), self.host.channel.mark()
        self.assertEqual(self.invoke("plugin:app|name"), {"ok": True, "value": PRODUCT_NAME})
        self.host.sync()
        since = self.host.records.since(mark)
        self.assertEqual(requests(since, prefix=ENDPOINT), [])
        self.assertIn({"reached": "app|name", "origin": LOCAL_ORIGIN}, since)
        posted = self.host.channel.since(channel)
        self.assertEqual([m["source"] for m in posted], [LOCAL_ORIGIN + "/chromium/csp.html"])

    def test_both_transports_carry_bytes_and_refusals_alike(self):
        # (command, arguments as a script expression, what the page receives)
        cases = [
            ("plugin:event|listen", "new Uint8Array([1, 2, 3])",
             "invalid args `event` for command `listen`: command listen expected a value for"
             " key event but the IPC call used a bytes payload"),
            ("greet", "{name: 'Ada'}", "Command greet not found"),
            ("plugin:opener|open_path", "{path: '/etc'}",
             "Command plugin:opener|open_path not allowed by ACL"),
            ("plugin:opener|open_url", "{url: 'file:///etc/passwd'}",
             "Not allowed to open url file:///etc/passwd"),
        ]
        mark = self.host.records.mark()
        for page in ("/index.html", "/chromium/csp.html"):
            self.view.navigate(LOCAL_ORIGIN + page)
            for command, args, text in cases:
                with self.subTest(page=page, command=command):
                    outcome = self.view.evaluate(
                        "(%s)(%s, %s)" % (SETTLE, json.dumps(command), args))
                    self.assertEqual(outcome, {"ok": False, "value": text})
        self.host.sync()
        self.assertNotIn("opened", {key for r in self.host.records.since(mark) for key in r})

    def test_remote_page_is_refused_every_command_of_the_table(self):
        commands = allowed_commands()
        for page in ("remote.html", "remote_csp.html"):
            with self.subTest(page=page):
                self.view.navigate(REMOTE_ORIGIN + "/" + page)
                mark = self.host.records.mark()
                outcomes = self.view.evaluate(
                    "Promise.all(%s.map((cmd) => (%s)(cmd, {})))" % (json.dumps(commands), SETTLE))
                expected = [{"ok": False, "value": "Command %s not allowed by ACL" % command}
                            for command in commands]
                self.assertEqual(outcomes, expected)
                self.host.sync()
                self.assertEqual(reached(self.host.records.since(mark)), [])

    def test_click_script_opens_a_local_pages_new_window_link(self):
        self.view.navigate(LOCAL_ORIGIN + "/")
        mark = self.host.records.mark()
        self.view.click("img.vanilla")
        opened = self.host.records.wait(lambda r: "opened" in r, mark, "the opener")
        self.assertEqual(opened, {"opened": JS_REFERENCE, "with": None})
        self.assertIn({"reached": "opener|open_url", "origin": LOCAL_ORIGIN},
                      self.host.records.since(mark))
        self.assertEqual(self.view.evaluate("location.href"), LOCAL_ORIGIN + "/")

    def test_click_script_in_a_remote_page_reaches_no_plugin(self):
        self.view.navigate(REMOTE_ORIGIN + "/remote.html")
        mark = self.host.records.mark()
        self.view.click("#link")
        self.assertEqual(self.view.evaluate("window.refused"),
                         "Command plugin:opener|open_url not allowed by ACL")
        self.host.sync()
        self.assertEqual(reached(self.host.records.since(mark)), [])
        self.assertEqual(self.view.evaluate("location.href"), REMOTE_ORIGIN + "/remote.html")

    def test_a_wrong_key_gets_no_reply(self):
        # The endpoint straight from a page that may reach it, and the channel, each with a key
        # that is not the process's.
        self.view.navigate(LOCAL_ORIGIN + "/index.html")
        mark, noted = self.host.records.mark(), self.host.diagnostics.mark()
        self.view.evaluate("""
          window.answered = [];
          fetch('http://ipc.localhost/plugin%3Aapp%7Cname', {method: 'POST', body: '{}',
              headers: {'Content-Type': 'application/json', 'Skiff-Invoke-Key': 'wrong',
                        'Skiff-Callback': '1', 'Skiff-Error': '2'}})
            .then(() => window.answered.push('endpoint'), () => window.answered.push('failed'));
          'sent';
        """)
        self.host.diagnostics.wait(lambda line: "invoke key" in line, noted, "the endpoint's drop")
        noted = self.host.diagnostics.mark()
        self.view.evaluate("""
          const id = (name) => window.__SKIFF_INTERNALS__.transformCallback(
              () => window.answered.push(name), true);
          window.chrome.webview.postMessage(JSON.stringify({cmd: 'plugin:app|name',
              callback: id('channel'), error: id('channel error'), payload: {},
              options: {headers: {}}, __skiffInvokeKey: 'wrong'}));
        """)
        self.host.diagnostics.wait(lambda line: "invoke key" in line, noted, "the channel's drop")
        # Calls with the right key on both transports are answered after the wrong ones.
        self.assertEqual(self.invoke("plugin:app|name"), {"ok": True, "value": PRODUCT_NAME})
        self.assertEqual(self.view.evaluate(
            "window.__SKIFF_INTERNALS__.postMessage({cmd: 'plugin:app|name', payload: {},"
            " callback: window.__SKIFF_INTERNALS__.transformCallback(() => 0, true),"
            " error: 0}) || 'sent'"), "sent")
        self.host.records.wait(lambda r: "evaluate" in r, mark, "the channel's answer")
        self.assertEqual(self.view.evaluate("window.answered"), [])
        self.host.sync()
        self.assertEqual([r["reached"] for r in reached(self.host.records.since(mark))],
                         ["app|name", "app|name"])

    def test_document_start_scripts_run_in_a_child_frame_of_another_site(self):
        self.view.navigate(LOCAL_ORIGIN + "/chromium/frames.html")
        child = self.view.child_session(REMOTE_ORIGIN + "/frame.html")
        self.assertEqual(self.view.evaluate_in(child, "[window.isSkiff, typeof window.ipc]"),
                         [True, "object"])


class LocalNetworkAccessChecks(unittest.TestCase):
    """Chromium's local network access checks on, with the pages on public sites to the browser
    and the call endpoint on the loopback: the browser refuses every page's endpoint request,
    and the page bridge carries its calls through the message channel instead."""

    @classmethod
    def setUpClass(cls):
        cls.host = WebviewHost(endpoint_on_loopback=True)

    @classmethod
    def tearDownClass(cls):
        cls.host.close()

    def setUp(self):
        self.view = self.host.open_view()
        self.addCleanup(self.view.close)

    def test_the_browser_refuses_the_endpoint_request(self):
        self.view.navigate(LOCAL_ORIGIN + "/index.html")
        mark = self.host.records.mark()
        outcome = self.view.evaluate(
            "fetch(%s, {method: 'POST', body: '{}'}).then(() => 'answered', String)"
            % json.dumps(ENDPOINT + "plugin%3Aapp%7Cname"))
        self.assertEqual(outcome, "TypeError: Failed to fetch")
        self.host.sync()
        self.assertEqual(requests(self.host.records.since(mark), prefix=ENDPOINT), [])

    def test_calls_fall_back_to_the_channel(self):
        cases = [
            (LOCAL_ORIGIN + "/index.html", {"ok": True, "value": PRODUCT_NAME}),
            (REMOTE_ORIGIN + "/remote.html",
             {"ok": False, "value": "Command plugin:app|name not allowed by ACL"}),
        ]
        for page, answer in cases:
            with self.subTest(page=page):
                self.view.navigate(page)
                mark, channel = self.host.records.mark(), self.host.channel.mark()
                # The second call goes straight to the channel once the endpoint was refused.
                for _ in range(2):
                    self.assertEqual(self.view.evaluate(
                        "(%s)('plugin:app|name', {})" % SETTLE), answer)
                self.host.sync()
                since = self.host.records.since(mark)
                self.assertEqual(requests(since, prefix=ENDPOINT), [])
                self.assertEqual([m["source"] for m in self.host.channel.since(channel)],
                                 [page, page])
                if answer["ok"]:
                    self.assertEqual([r for r in reached(since)],
                                     [{"reached": "app|name", "origin": LOCAL_ORIGIN}] * 2)

    def test_without_the_checks_the_endpoint_answers(self):
        host = WebviewHost(endpoint_on_loopback=True, local_network_checks=False)
        try:
            view = host.open_view()
            view.navigate(LOCAL_ORIGIN + "/index.html")
            mark, channel = host.records.mark(), host.channel.mark()
            self.assertEqual(view.evaluate("(%s)('plugin:app|name', {})" % SETTLE),
                             {"ok": True, "value": PRODUCT_NAME})
            host.sync()
            self.assertIn("POST", [r["method"] for r in requests(host.records.since(mark),
                                                                 prefix=ENDPOINT)])
            self.assertEqual(host.channel.since(channel), [])
            view.close()
        finally:
            host.close()


if __name__ == "__main__":
    unittest.main()
