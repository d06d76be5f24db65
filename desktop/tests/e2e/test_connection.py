"""The connection page: the ERP cannot be reached, its certificate is not trusted, or the page
process dies. Every state ends with a close that exits 0."""
import json
import os
import re
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time
import unittest
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from harness import (ERP_URL, IDENTIFIER, PATIENCE, EndToEndTest, ErpServer, pixel, uniform,
                     wait_until)
from session_bus import SessionBus

REFUSED = "The server refused or reset the connection."
NOT_SECURE = "The connection is not secure"
STOPPED = "The page stopped working."
NOTHING = "Nothing to reconnect."
OPEN_ERP = "Open Corvanta ERP"
RETRIES = "tries again by itself"
LIGHT_BACKGROUND = (0xF6, 0xF6, 0xF6)
SELECTION = bytes((0xBC, 0xD4, 0xF1))
# Longer than the first wait of the automatic retry.
AFTER_FIRST_RETRY = 5


class OtherServer:
    """A server on another port of the loopback that only records the paths asked of it;
    with a certificate it speaks TLS."""

    def __init__(self, certificate=None):
        self.requests = []
        server = self

        class Handler(BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                server.requests.append(self.path)
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.end_headers()
                self.wfile.write(b"<!doctype html><p>elsewhere</p>")

        self.httpd = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        scheme = "http"
        if certificate:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(*certificate)
            self.httpd.socket = context.wrap_socket(self.httpd.socket, server_side=True)
            scheme = "https"
        self.url = "%s://127.0.0.1:%d/" % (scheme, self.httpd.server_address[1])
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


# Prints the role and name of the accessible that has the keyboard focus, if any: the deepest
# focused one (the web view is focused while a button in its page is).
FOCUSED_ACCESSIBLE = """
import pyatspi

def focused(node, depth=0):
    if node is None or depth > 40:
        return None
    for index in range(node.childCount):
        found = focused(node.getChildAtIndex(index), depth + 1)
        if found is not None:
            return found
    return node if node.getState().contains(pyatspi.STATE_FOCUSED) else None

for application in pyatspi.Registry.getDesktop(0):
    found = focused(application)
    if found is not None:
        print(found.getRoleName() + "|" + found.name)
        break
"""


class AccessibilityBus:
    """A session bus of the test's own with the desktop's accessibility bus on it
    (at-spi-bus-launcher), through which the client's widgets and pages are read as a screen
    reader reads them."""

    def __init__(self, workdir, display):
        self.session = SessionBus(workdir, "a11y-session")
        self.address = self.session.address
        self.env = dict(display.env, DBUS_SESSION_BUS_ADDRESS=self.address)
        self.launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher",
                                          "--launch-immediately"], env=self.env,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: "true" in subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
             "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"], env=self.env,
            capture_output=True, text=True).stdout, "the accessibility bus")

    def client_env(self):
        return {"DBUS_SESSION_BUS_ADDRESS": self.address, "NO_AT_BRIDGE": "0"}

    def focused(self):
        """(role, name) of the accessible with the keyboard focus, or None."""
        found = subprocess.run([sys.executable, "-c", FOCUSED_ACCESSIBLE], env=self.env,
                               capture_output=True, text=True, timeout=PATIENCE).stdout.strip()
        return tuple(found.split("|", 1)) if found else None

    def stop(self):
        self.launcher.terminate()
        self.launcher.wait(timeout=PATIENCE)
        self.session.stop()


class ConnectionPageTest(EndToEndTest):

    def page_text(self, client):
        """The text of the page the window shows, as a user copies it (select all, copy). The
        keyboard focus in the page stays where it is."""
        window = client.main_window()
        self.display.activate(window)
        self.display.keys("ctrl+a", "ctrl+c")
        return self.display.run("xclip", "-o", "-selection", "clipboard", check=False).stdout

    def wait_for_text(self, client, *parts):
        return wait_until(lambda: (lambda text: all(p in text for p in parts) and text)(
            self.page_text(client)), "the page to say " + repr(parts))

    def unselected_picture(self, client):
        """The window's picture once the selection of page_text is gone."""
        window = client.main_window()
        self.display.click(window, 5, 5)
        return wait_until(lambda: (lambda shot: SELECTION not in shot[2] and shot)(
            self.display.pixels(window)), "the selection to end")

    def other_server(self, certificate=None):
        server = OtherServer(certificate)
        self.addCleanup(server.stop)
        return server

    def self_signed_certificate(self):
        key = os.path.join(self.workdir, "key.pem")
        certificate = os.path.join(self.workdir, "cert.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", certificate],
                       check=True, capture_output=True)
        return certificate, key

    def log_text(self):
        """The client's diagnostics log, complete once the client has ended."""
        path = os.path.join(self.home.root, ".local", "state", IDENTIFIER, "logs",
                            "corvanta-erp.log")
        with open(path, encoding="utf-8") as log:
            return log.read()

    def erp_page_count(self):
        return self.server.requests.count("/")

    def test_started_while_the_server_is_down_then_the_erp_page_comes_by_itself(self):
        self.server.stop()
        client = self.start_client()
        text = self.wait_for_text(client, REFUSED, ERP_URL, "Try again", RETRIES)
        self.assertNotIn("Error", text)
        shot = self.unselected_picture(client)
        self.display.screenshot(client.main_window(), self.artifact("connection-page.png"))
        self.assertFalse(uniform(shot))
        self.assertEqual(pixel(shot, 10, 10), LIGHT_BACKGROUND)

        self.server = ErpServer()
        self.addCleanup(self.server.stop)
        self.server.erp_page("report('erp', location.href);")
        self.assertEqual(self.server.report("erp"), ERP_URL)
        self.assertEqual(client.close(), 0)
        log = self.log_text()
        self.assertIn("connection page shown (refused) for " + ERP_URL + ", attempt 1", log)
        self.assertIn("reconnected: " + ERP_URL + " loaded after ", log)

    def test_try_again_has_the_keyboard_focus_and_return_presses_it(self):
        accessibility = AccessibilityBus(self.workdir, self.display)
        self.addCleanup(accessibility.stop)
        self.server.stop()
        client = self.start_client(extra_env=accessibility.client_env())
        client.main_window()
        # What a screen reader announces when the page shows.
        wait_until(lambda: accessibility.focused() == ("push button", "Try again"),
                   "the focused \"Try again\" button")

        self.server = ErpServer()
        self.addCleanup(self.server.stop)
        self.server.erp_page("report('erp', location.href);")
        self.display.keys("Return")
        self.assertEqual(self.server.report("erp"), ERP_URL)
        self.assertEqual(client.close(), 0)

    def test_closing_on_the_connection_page_exits_with_0(self):
        self.server.stop()
        client = self.start_client()
        self.wait_for_text(client, REFUSED)
        self.assertEqual(client.close(), 0)

    def test_certificate_failure_says_not_secure_and_never_continues(self):
        tls = self.other_server(self.self_signed_certificate())
        self.server.erp_page("report('erp', 1); location.href = %s;" % json.dumps(tls.url))
        client = self.start_client()
        self.server.report("erp")
        # The button leads to the ERP, not to the other site again, and says so.
        text = self.wait_for_text(client, NOT_SECURE, tls.url, OPEN_ERP)
        self.assertNotIn("Try again", text)
        # Another origin's address is not retried by itself: neither it nor the ERP loads again.
        time.sleep(AFTER_FIRST_RETRY)
        self.assertIn(NOT_SECURE, self.page_text(client))
        self.assertEqual(tls.requests, [])
        self.assertEqual(self.erp_page_count(), 1)
        self.assertEqual(client.close(), 0)

    def test_killed_page_process_reloads_the_page_until_it_keeps_dying(self):
        self.server.serve("/orders", "<!doctype html><p>Open orders</p>"
                                     "<script src='/report.js'></script>"
                                     "<script>report('loaded', location.href)</script>")
        self.server.erp_page("location.href = '/orders';")
        client = self.start_client()
        self.assertEqual(self.server.report("loaded"), ERP_URL + "orders")
        # The page reports before the window has heard of its commit; the page's text copied
        # through the window says the window has: only then is this the page a crash reloads.
        self.wait_for_text(client, "Open orders")
        for _ in range(3):
            self.kill_page_process(client)
            # The same page again, from the server.
            self.assertEqual(self.server.report("loaded"), ERP_URL + "orders")
        self.assertEqual(self.server.requests.count("/orders"), 4)
        self.kill_page_process(client)
        self.wait_for_text(client, STOPPED, ERP_URL + "orders", "Try again")
        self.assertNotIn(RETRIES, self.page_text(client))
        # Tried again (the button has the keyboard focus), the page dies twice more and is
        # reloaded each time: six ends in all, of which the log tells five, as it does refused
        # calls.
        self.display.keys("Return")
        self.assertEqual(self.server.report("loaded"), ERP_URL + "orders")
        self.wait_for_text(client, "Open orders")
        for _ in range(2):
            self.kill_page_process(client)
            self.assertEqual(self.server.report("loaded"), ERP_URL + "orders")
        self.assertEqual(client.close(), 0)
        log = self.log_text()
        self.assertEqual(log.count("page process ended: reloading " + ERP_URL + "orders"), 5, log)
        self.assertIn("the page stopped working", log)
        ends = re.findall(r"ERROR page-process: the page process crashed showing \S+(.*)\n", log)
        self.assertEqual(len(ends), 5, log)
        self.assertEqual(ends[-1], " (5 ended this run)")

    def test_a_click_in_the_page_counts_its_ends_afresh(self):
        # However long ago the ends were, only the user's action ends the count.
        self.server.serve("/orders", "<!doctype html><p style='height:300px'>Open orders</p>"
                                     "<script src='/report.js'></script><script>"
                                     "addEventListener('mousedown', () => report('clicked', 1));"
                                     "report('loaded', location.href)</script>")
        self.server.erp_page("location.href = '/orders';")
        client = self.start_client()
        self.assertEqual(self.server.report("loaded"), ERP_URL + "orders")
        self.wait_for_text(client, "Open orders")
        for _ in range(3):
            self.kill_page_process(client)
            self.assertEqual(self.server.report("loaded"), ERP_URL + "orders")
        # (No look at the page's text here: it is copied with keys, which count as the user's.)
        window = client.main_window()
        self.display.click(window, 100, 100)
        # The page hears the click after the window has.
        self.server.report("clicked")
        self.kill_page_process(client)
        self.assertEqual(self.server.report("loaded"), ERP_URL + "orders")
        self.assertEqual(self.server.requests.count("/orders"), 5)
        self.assertEqual(client.close(), 0)
        self.assertNotIn("the page stopped working", self.log_text())

    def page_processes(self, client):
        listing = subprocess.run(["ps", "-o", "pid=,comm=", "--ppid", str(client.process.pid)],
                                 capture_output=True, text=True).stdout
        return {int(line.split()[0]) for line in listing.splitlines()
                if line.split()[1].startswith("WebKitWebProces")}

    def kill_page_process(self, client):
        """Kills the page process and waits until the next one runs."""
        pids = self.page_processes(client)
        self.assertTrue(pids, "no page process of the client")
        for pid in pids:
            os.kill(pid, signal.SIGKILL)
        wait_until(lambda: self.page_processes(client) - pids, "the next page process")

    def test_crafted_connection_page_address_navigates_nowhere_but_offers_the_erp(self):
        elsewhere = self.other_server()
        crafted = ("skiff://localhost/connection.html?retry=%s&address=%s&kind=offline"
                   "&retryIn=0#%s" % (elsewhere.url, elsewhere.url, elsewhere.url))
        self.server.erp_page("report('erp', 1); if (!sessionStorage.left) {"
                             " sessionStorage.left = 1; location.href = %s; }"
                             % json.dumps(crafted))
        client = self.start_client()
        self.server.report("erp")
        text = self.wait_for_text(client, NOTHING, OPEN_ERP)
        self.assertNotIn("Try again", text)
        time.sleep(AFTER_FIRST_RETRY)
        self.assertEqual(elsewhere.requests, [])
        self.assertEqual(self.erp_page_count(), 1)
        # The button has the keyboard focus: it leads to the ERP's home address.
        self.display.keys("Return")
        self.server.report("erp")
        self.assertEqual(self.erp_page_count(), 2)
        self.assertEqual(elsewhere.requests, [])
        self.assertEqual(client.close(), 0)

    def test_the_failed_address_is_shown_as_the_log_shows_it(self):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        failed = "http://Call%%20support@127.0.0.1:%d/orders?say=WORDS-OF-THE-PAGE#MORE-WORDS" % port
        self.server.erp_page("report('erp', 1); location.href = %s;" % json.dumps(failed))
        client = self.start_client()
        self.server.report("erp")
        text = self.wait_for_text(client, REFUSED, "http://127.0.0.1:%d/orders" % port)
        for words in ("Call", "support", "WORDS-OF-THE-PAGE", "MORE-WORDS"):
            self.assertNotIn(words, text)
        self.assertEqual(client.close(), 0)

if __name__ == "__main__":
    unittest.main()
