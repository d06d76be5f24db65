"""Pages of the local origin: the starter page's files, calls admitted by the access table, and
links handed to the system's default handlers."""
import os
import shutil
import subprocess
import sys
import unittest

from harness import ERP_ORIGIN, PROGRAM, EndToEndTest, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
SET_BUNDLE_TYPE = os.path.join(HERE, "..", "..", "tools", "set_bundle_type.py")

# A remote page that posts what its parent hands it to the engine's script message handler, as
# a page's own script can, and says whether there was one to post to.
FRAME_PAGE = """<!doctype html><html><body><script>
window.addEventListener('message', (event) => {
  let posted = false;
  try {
    window.webkit.messageHandlers.skiff.postMessage(event.data);
    posted = true;
  } catch (missing) {
    // no handler in this frame
  }
  parent.postMessage({posted}, '*');
});
</script></body></html>"""


class LocalOriginTest(EndToEndTest):
    def test_starter_page_files_are_served_with_their_types_and_allowed_origin(self):
        self.server.open_local_page("/e2e/starter_files.html")
        self.start_client()
        answers = {answer["path"]: answer for answer in self.server.report("files")}
        expected = {
            "/": ("text/html", True),
            "/index.html": ("text/html", True),
            "/main.js": ("text/javascript", False),
            "/styles.css": ("text/css", False),
            "/assets/javascript.svg": ("image/svg+xml", False),
            "/assets/skiff.svg": ("image/svg+xml", False),
            "/nothing/here": ("text/html", True),
        }
        for path, (content_type, starter_page) in expected.items():
            with self.subTest(path=path):
                self.assertEqual(answers[path], {
                    "path": path, "status": 200, "type": content_type,
                    "allowedOrigin": ERP_ORIGIN, "starterPage": starter_page})

    def test_a_frames_message_on_the_channel_is_never_taken_for_the_pages_own(self):
        # The local page's own call, key and document id included, posted by a remote frame.
        self.server.serve("/frame", FRAME_PAGE)
        self.server.open_local_page("/e2e/frame_channel.html")
        self.start_client()
        outcome = self.server.report("outcome")
        self.assertEqual(outcome["own"], {"ok": True, "value": "1.0.0"}, outcome)
        self.assertIn(outcome["framed"], (
            "unanswered",
            {"ok": False, "value": "Command plugin:app|version not allowed by ACL"}), outcome)

    def test_app_information_commands_answer_with_the_identity(self):
        cases = ((None, "nsis"), ("DEB", "deb"), ("MSI", "msi"))
        for code, bundle_type in cases:
            with self.subTest(bundle_code=code):
                program = PROGRAM
                if code:
                    program = os.path.join(self.workdir, "corvanta-erp-" + code.lower())
                    shutil.copy(PROGRAM, program)
                    subprocess.run([sys.executable, SET_BUNDLE_TYPE, program, code], check=True)
                self.server.open_local_page("/e2e/app_info.html")
                client = self.start_client(program=program)
                self.assertEqual(self.server.report("outcomes"), [
                    {"ok": True, "value": "Corvanta ERP"},
                    {"ok": True, "value": "1.0.0"},
                    {"ok": True, "value": "com.corvanta.erp"},
                    {"ok": True, "value": bundle_type},
                    {"ok": False, "value": "Command greet not found"},
                ])
                client.stop()

    def test_link_clicks_reach_the_default_handlers_and_the_page_stays(self):
        cases = ((300, "browser", "https://example.com/from-local"),
                 (700, "mail", "mailto:ledger@example.com"))
        self.server.open_local_page("/e2e/links.html")
        client = self.start_client()
        window = client.main_window()
        self.server.report("ready")
        for y, handler, target in cases:
            with self.subTest(handler=handler):
                self.display.click(window, 700, y)
                self.assertEqual(self.server.report("clicked"),
                                 {"prevented": True, "location": "/e2e/links.html"})
                wait_until(lambda: (handler, target) in self.home.opened_targets(),
                           "the %s handler to receive %s" % (handler, target))
        self.assertEqual(self.home.opened_targets(),
                         [(handler, target) for _, handler, target in cases])

    def test_endpoint_blocked_by_content_security_policy_falls_back_to_the_channel(self):
        self.server.open_local_page("/e2e/csp_fallback.html")
        self.start_client()
        answer = self.server.report("outcome")
        self.assertEqual(answer["outcome"], {"ok": True, "value": "1.0.0"})
        self.assertTrue(all(uri.startswith("ipc:") for uri in answer["blocked"]), answer)
        self.assertTrue(answer["blocked"], answer)


if __name__ == "__main__":
    unittest.main()
