"""Permission questions: a page's request for notifications (or the location) asks the user,
naming the site; the answer is kept for the site across a restart, a question closed without an
answer grants nothing and is asked again, and allowed notifications reach the desktop's
notification service. A request is judged by the site of the document that asks: while a
navigation is pending (the engine's address already names the next site) it is refused."""
import os
import unittest
import urllib.parse

from harness import ERP_ORIGIN, ERP_URL, EndToEndTest, wait_until
from test_document_scope import FileManager

NOTIFICATIONS = os.environ.get("CORVANTA_E2E_NOTIFICATIONS", "")
SITE = urllib.parse.urlsplit(ERP_URL).netloc
QUESTION = "%s wants to show notifications" % SITE
LOCATION_QUESTION = "%s wants to know your location" % SITE
# Another site on the test server: the same port under another name.
ELSEWHERE = "localhost:%d" % urllib.parse.urlsplit(ERP_URL).port
ANSWERS = "skiff-permissions 1\n"

# Says it is ready with what the page may do; on a click (the engine lets a page ask only when
# the user did something) asks, and shows a notification when it may.
ASK = """
report('ready', Notification.permission);
document.addEventListener('click', () => Notification.requestPermission().then((answer) => {
  report('answer', answer);
  if (answer === 'granted') new Notification('Invoice 42 approved', {body: 'by the ledger'});
}));
"""

# Starts a navigation that its own server redirects to the ERP (which holds it); on a click, while
# the navigation is pending, asks for the location and stops the navigation; on the next click,
# with nothing pending, asks to show notifications (the engine keeps a document's refused location
# refused without asking). The engine holds the page's fetches while the navigation
# is pending: the page reports by beacon.
NAVIGATE_AWAY_AND_ASK = """
const tell = (kind, data) => navigator.sendBeacon('/report', JSON.stringify({kind, data}));
const where = () => new Promise((done) => navigator.geolocation.getCurrentPosition(
    () => done('known'), (error) => done(error.code)));
const click = () => new Promise((done) => document.addEventListener('click', done, {once: true}));
location.href = '/hop';
click().then(where).then((position) => {
  window.stop();
  tell('while pending', position);
}).then(click).then(() => Notification.requestPermission())
  .then((answer) => tell('afterwards', answer));
"""


class PermissionQuestionTest(EndToEndTest):
    def setUp(self):
        super().setUp()
        if not NOTIFICATIONS:
            self.fail("CORVANTA_E2E_NOTIFICATIONS must be set (run from CTest)")
        # On a bus of the test's own, as the file manager's stand-in runs.
        self.notifications = FileManager(self.workdir, NOTIFICATIONS)
        self.addCleanup(self.notifications.stop)
        self.server.erp_page(ASK)

    def start(self):
        """A client whose page is ready (its notification permission kept as `self.permission`)
        and has been clicked: it asks."""
        client = self.start_client(
            extra_env={"DBUS_SESSION_BUS_ADDRESS": self.notifications.address})
        window = client.main_window()
        self.permission = self.server.report("ready")
        self.display.click(window, 700, 450)
        return client

    def questions(self, client, text=QUESTION):
        return self.display.windows_of(client.process.pid, "^%s$" % text)

    def answer_question(self, client, key, text=QUESTION):
        question = wait_until(lambda: self.questions(client, text) or client.exited_early(),
                              "the permission question")[0]
        self.assertEqual(self.display.title(question), text)
        self.display.activate(question)
        self.display.keys(key)
        wait_until(lambda: question not in self.questions(client, text), "the question to go")

    def notified(self):
        line = self.notifications.next_line()
        self.assertTrue(line.startswith("notify "), line)
        return line[len("notify "):]

    def test_allow_is_kept_and_notifications_reach_the_desktop(self):
        client = self.start()
        self.assertEqual(self.permission, "default")
        self.answer_question(client, "alt+a")
        self.assertEqual(self.server.report("answer"), "granted")
        self.assertEqual(self.notified(), "Invoice 42 approved\tby the ledger")
        self.assertEqual(client.close(), 0)

        again = self.start()
        self.assertEqual(self.permission, "granted")
        self.assertEqual(self.server.report("answer"), "granted")
        self.assertEqual(self.notified(), "Invoice 42 approved\tby the ledger")
        self.assertEqual(self.questions(again), [])

    def test_block_is_kept(self):
        client = self.start()
        self.assertEqual(self.permission, "default")
        self.answer_question(client, "alt+b")
        self.assertEqual(self.server.report("answer"), "denied")
        self.assertEqual(client.close(), 0)

        again = self.start()
        # The engine shows a blocked site "default", as if it had not asked (WebKitGTK 2.50).
        self.assertNotEqual(self.permission, "granted")
        self.assertEqual(self.server.report("answer"), "denied")
        self.assertEqual(self.questions(again), [])

    def test_a_question_closed_without_an_answer_grants_nothing_and_is_asked_again(self):
        client = self.start()
        self.assertEqual(self.permission, "default")
        self.answer_question(client, "Escape")
        self.assertEqual(self.server.report("answer"), "denied")
        self.assertEqual(client.close(), 0)

        again = self.start()
        self.assertEqual(self.permission, "default")
        self.answer_question(again, "Escape")
        self.assertEqual(self.server.report("answer"), "denied")

    def test_a_blocked_location_stays_blocked(self):
        # 1 is the position error PERMISSION_DENIED.
        self.server.erp_page("""
            report('ready', null);
            document.addEventListener('click', () => navigator.geolocation.getCurrentPosition(
                () => report('position', 'known'), (error) => report('position', error.code)));
        """)
        client = self.start()
        self.answer_question(client, "alt+b", LOCATION_QUESTION)
        self.assertEqual(self.server.report("position"), 1)
        self.assertEqual(client.close(), 0)

        again = self.start()
        self.assertEqual(self.server.report("position"), 1)
        self.assertEqual(self.questions(again, LOCATION_QUESTION), [])


class SiteThatAsksTest(EndToEndTest):
    """A page of another site that, as an attacker's page would, navigates to the ERP and asks
    while the window still shows its own document."""

    def setUp(self):
        super().setUp()
        self.server.erp_page("location.href = 'http://%s/attack';" % ELSEWHERE)
        self.server.erp_page(NAVIGATE_AWAY_AND_ASK, path="/attack")
        self.server.redirect("/hop", ERP_ORIGIN + "/held")
        held = self.server.gate("/held")
        self.addCleanup(held.set)
        self.answers = os.path.join(self.home.profile, "permission-answers")

    def keep(self, text):
        os.makedirs(self.home.profile, exist_ok=True)
        with open(self.answers, "w", encoding="utf-8") as out:
            out.write(text)

    def questions(self, client, site, wish="know your location"):
        return self.display.windows_of(client.process.pid, "^%s wants to %s$" % (site, wish))

    def ask_while_pending(self):
        client = self.start_client()
        self.window = client.main_window()
        # The redirect reached the ERP, whose answer is held: the navigation is pending.
        wait_until(lambda: "/held" in self.server.requests, "the navigation to the ERP")
        self.display.click(self.window, 700, 450)
        return client

    def ask_afterwards(self, client):
        """The page's own site is asked once the page has stopped its navigation; Esc answers
        nothing."""
        self.display.click(self.window, 700, 450)
        question = wait_until(lambda: self.questions(client, ELSEWHERE, "show notifications"),
                              "the question")[0]
        self.display.activate(question)
        self.display.keys("Escape")
        self.assertEqual(self.server.report("afterwards"), "denied")

    def test_the_next_sites_allow_is_not_given_to_the_page_that_asks(self):
        self.keep(ANSWERS + "geolocation allow %s\n" % ERP_ORIGIN)
        client = self.ask_while_pending()
        # 1 is PERMISSION_DENIED; a granted request ends otherwise (here no position is known).
        self.assertEqual(self.server.report("while pending"), 1)
        self.ask_afterwards(client)
        with open(self.answers, encoding="utf-8") as kept:
            self.assertEqual(kept.read(), ANSWERS + "geolocation allow %s\n" % ERP_ORIGIN)

    def test_no_question_names_the_next_site_and_nothing_is_kept_for_it(self):
        client = self.ask_while_pending()
        self.assertEqual(self.server.report("while pending"), 1)
        self.assertEqual(self.questions(client, SITE), [])
        self.ask_afterwards(client)
        self.assertEqual(self.questions(client, SITE), [])
        self.assertFalse(os.path.exists(self.answers))


if __name__ == "__main__":
    unittest.main()
