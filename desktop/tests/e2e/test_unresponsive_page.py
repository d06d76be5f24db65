"""A page that stops responding is never reloaded without the user's word: once it has hung
for a while the client asks "Corvanta ERP is not responding"; "Wait" keeps the page and what
was typed into it, "Reload page" reloads it, and a page that responds again closes the
question by itself."""
import unittest

from harness import EndToEndTest, wait_until

QUESTION = "^Corvanta ERP is not responding$"

FORM = ("<input id='order' style='position:absolute;left:0;top:0;width:100%;height:200px;"
        "font-size:60px'>")
# A '#' typed into the field starts the page's long script.
BUSY_ON_HASH = """
const field = document.getElementById('order');
field.addEventListener('input', () => {
  report('typed', field.value);
  if (!field.value.endsWith('#')) return;
  setTimeout(() => {
    const until = performance.now() + %d;
    while (performance.now() < until) {}
    report('responding', field.value);
  }, 0);
});
report('ready', true);
"""
# Long enough for the question (about 10 s after the engine finds the page hung) to come with
# room to spare in the slow sanitizer build.
THIRTY_SECONDS = 30000
FOR_EVER = 3600 * 1000


class UnresponsivePageTest(EndToEndTest):
    def open_busy_form(self, busy_ms):
        self.server.erp_page(BUSY_ON_HASH % busy_ms, body=FORM)
        client = self.start_client()
        window = client.main_window()
        self.server.report("ready")
        self.display.activate(window)
        self.display.click(window, 300, 100)
        self.display.type_text("order 42#")
        while self.server.report("typed") != "order 42#":
            pass
        return client

    def questions(self, client):
        return self.display.windows_of(client.process.pid, QUESTION)

    def question(self, client):
        # The engine finds a page hung only when an input event it sent goes unanswered, and the
        # '#' typed may have been answered before the long script began: like a user who waits,
        # the test keeps pressing a key that changes nothing until the question comes.
        def asked():
            found = self.questions(client) or client.exited_early()
            if not found:
                self.display.keys("shift")
            return found
        return wait_until(asked, "the question about the page", interval=0.5)[0]

    def answer(self, client, key):
        question = self.question(client)
        self.assertEqual(self.server.requests.count("/"), 1, "nothing reloaded before the answer")
        self.display.activate(question)
        self.display.keys(key)
        wait_until(lambda: not self.questions(client), "the question to go")

    def test_wait_keeps_the_page_and_what_was_typed(self):
        client = self.open_busy_form(THIRTY_SECONDS)
        self.answer(client, "alt+w")
        self.assertEqual(self.server.report("responding"), "order 42#")
        self.assertEqual(self.server.requests.count("/"), 1)
        self.assertEqual(self.questions(client), [])
        self.assertEqual(client.close(), 0)

    def test_reload_page_ends_the_hung_page_and_loads_it_again(self):
        client = self.open_busy_form(FOR_EVER)
        self.answer(client, "alt+r")
        self.server.report("ready")
        self.assertEqual(self.server.requests.count("/"), 2)
        self.assertEqual(client.close(), 0)

    def test_a_page_that_responds_again_closes_the_question(self):
        client = self.open_busy_form(THIRTY_SECONDS)
        self.question(client)
        self.assertEqual(self.server.report("responding"), "order 42#")
        wait_until(lambda: not self.questions(client), "the question to go by itself")
        self.assertEqual(self.server.requests.count("/"), 1)
        self.assertEqual(client.close(), 0)


if __name__ == "__main__":
    unittest.main()
