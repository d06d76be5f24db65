"""Closing a page of the Windows page path as the WebView2 host closes its window: the DevTools
protocol's Page.close runs the page's beforeunload handlers. A page that guards typed work asks
the leave-page question (Page.javascriptDialogOpening of type "beforeunload"): dismissing it
keeps the page and what was typed, accepting it closes the page. The starter page and the
connection page have no such handler and close at once.

Run by CTest in the e2e build (CORVANTA_PAGE_PATH_SERVER is the test server program).
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from webview_host import LOCAL_ORIGIN, REMOTE_ORIGIN, WebviewHost  # noqa: E402

QUESTION = "Page.javascriptDialogOpening"
ANSWER = "Page.javascriptDialogClosed"


class PageClose(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.host = WebviewHost()

    @classmethod
    def tearDownClass(cls):
        cls.host.close()

    def setUp(self):
        self.view = self.host.open_view()
        self.addCleanup(lambda: self.view.close())
        self.questions = []
        listener = lambda event: event["method"] == QUESTION and self.questions.append(
            event["params"]["type"])
        self.host.browser.listeners.append(listener)
        self.addCleanup(self.host.browser.listeners.remove, listener)

    def type_order(self, text):
        # A real click first: the question is put only to a page the user has used.
        self.view.click("#order")
        self.view.call("Input.insertText", {"text": text})

    def ask_to_close(self):
        self.view.call("Page.close")
        return self.host.browser.wait_event(self.view.session, QUESTION)

    def test_the_question_keeps_the_page_on_dismiss_and_closes_it_on_accept(self):
        self.view.navigate(REMOTE_ORIGIN + "/form.html")
        self.type_order("order 42")

        self.assertEqual(self.ask_to_close()["type"], "beforeunload")
        self.view.call("Page.handleJavaScriptDialog", {"accept": False})
        self.assertFalse(self.host.browser.wait_event(self.view.session, ANSWER)["result"])
        self.assertEqual(self.view.evaluate("document.getElementById('order').value"),
                         "order 42")

        self.assertEqual(self.ask_to_close()["type"], "beforeunload")
        self.view.call("Page.handleJavaScriptDialog", {"accept": True})
        self.assertTrue(self.host.browser.wait_event(self.view.session, ANSWER)["result"])
        self.view.wait_gone()

    def test_pages_that_guard_no_typed_work_close_at_once(self):
        # The starter page, the connection page, and the form before anything is typed.
        for page in ("/", "/connection.html", "/form.html"):
            with self.subTest(page=page):
                origin = REMOTE_ORIGIN if page == "/form.html" else LOCAL_ORIGIN
                self.view.navigate(origin + page)
                self.view.call("Page.close")
                self.view.wait_gone()
                self.assertEqual(self.questions, [])
                self.view.close()
                self.view = self.host.open_view()


if __name__ == "__main__":
    unittest.main()
