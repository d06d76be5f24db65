"""A server that asks for a certificate that identifies the user: an openssl server on the
loopback that requires one signed by the test's own authority, which the client trusts for its
server certificate too. A PKCS #12 file chosen (with its password) or a token's certificate
(with its PIN) gets the page, and the choice holds for the host; none chosen, or one the server
refuses, gets the connection page that says so, and trying again asks again."""
import os
import subprocess
import unittest

from harness import PROGRAM, EndToEndTest, wait_until
import test_connection

HOST = "127.0.0.1"
QUESTION = "%s asks for a certificate that identifies you" % HOST
FILE_CHOOSER = "Choose a certificate file"
PASSWORD = "Password of erika.p12"
PIN_QUESTION = "PIN of the token that holds your certificate"
TOKEN = "Corvanta-Test-Card"
ASKED = "The server asked for a certificate that identifies you"
NOT_SECURE = "The connection is not secure"
# Loaded twice: the second load's connection is answered with the choice, without a question.
ORDERS = ("<!doctype html><p id='what'>Certified orders</p><script>"
          "if (sessionStorage.seen) what.textContent = 'Certified orders again';"
          "else { sessionStorage.seen = 1; location.reload(); }</script>")


def own_mounts():
    """Whether this machine lets a program have mounts of its own (the client's trust of the
    test's authority is one)."""
    return subprocess.run(["unshare", "--mount", "true"], capture_output=True).returncode == 0


class Authority:
    """A certificate authority of the test's own, with a server certificate for the loopback and
    a certificate for the user, as PKCS #12 file with a password."""

    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self.key, self.certificate = self.path("ca.key"), self.path("ca.pem")
        self.openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                     "-subj", "/CN=Corvanta Test Authority", "-keyout", self.key,
                     "-out", self.certificate)
        self.server = self.issue("server", "/CN=" + HOST, "subjectAltName=IP:" + HOST)
        self.user = self.issue("user", "/CN=Erika Mustermann", "extendedKeyUsage=clientAuth")
        self.pkcs12 = self.path("erika.p12")
        self.openssl("pkcs12", "-export", "-in", self.user[0], "-inkey", self.user[1],
                     "-passout", "pass:ledger-42", "-out", self.pkcs12)

    def path(self, name):
        return os.path.join(self.folder, name)

    def openssl(self, *arguments):
        subprocess.run(["openssl", *arguments], check=True, capture_output=True)

    def issue(self, name, subject, extension):
        key, request, certificate = (self.path(name + suffix) for suffix in (".key", ".csr",
                                                                                ".pem"))
        extensions = self.path(name + ".ext")
        with open(extensions, "w", encoding="utf-8") as text:
            text.write(extension + "\n")
        self.openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", subject, "-keyout", key,
                     "-out", request)
        self.openssl("x509", "-req", "-in", request, "-CA", self.certificate, "-CAkey", self.key,
                     "-CAcreateserial", "-days", "1", "-extfile", extensions, "-out", certificate)
        return certificate, key

    def trusting_program(self):
        """The client, started with the system's authorities and this one trusted: in mounts of
        its own, the system's bundle of authorities is replaced by one with this one added."""
        bundle = self.path("authorities.pem")
        with open("/etc/ssl/certs/ca-certificates.crt", "rb") as system, \
                open(self.certificate, "rb") as own, open(bundle, "wb") as both:
            both.write(system.read() + own.read())
        program = self.path("trusting-client")
        with open(program, "w", encoding="utf-8") as script:
            script.write("#!/bin/sh\nexec unshare --mount sh -c 'mount --bind \"$1\" "
                         "/etc/ssl/certs/ca-certificates.crt && exec \"$2\"' trusting %s %s\n"
                         % (bundle, PROGRAM))
        os.chmod(program, 0o755)
        return program


class SoftToken:
    """A software PKCS #11 token (SoftHSM, which p11-kit loads as the package registers it)
    holding the user's certificate and key, in a folder of the test's own."""

    PIN = "4711"

    def __init__(self, authority):
        tokens = authority.path("tokens")
        os.makedirs(tokens)
        self.conf = authority.path("softhsm2.conf")
        with open(self.conf, "w", encoding="utf-8") as conf:
            conf.write("directories.tokendir = %s\nobjectstore.backend = file\n" % tokens)
        env = dict(os.environ, SOFTHSM2_CONF=self.conf, GNUTLS_PIN=self.PIN,
                   GNUTLS_SO_PIN="271828")
        certificate, key = authority.user
        for command in (
                ["softhsm2-util", "--init-token", "--free", "--label", TOKEN,
                 "--pin", self.PIN, "--so-pin", "271828"],
                ["softhsm2-util", "--import", key, "--token", TOKEN, "--label", "erika",
                 "--id", "01", "--pin", self.PIN],
                ["p11tool", "--login", "--write", "--load-certificate", certificate,
                 "--label", "erika", "--id", "01", "pkcs11:token=" + TOKEN]):
            subprocess.run(command, env=env, check=True, capture_output=True)

    def env(self):
        return {"SOFTHSM2_CONF": self.conf}


class CertificateServer:
    """openssl's server on the loopback that requires a certificate of `authority`'s and serves
    the files of its folder."""

    def __init__(self, authority, pages):
        self.folder = os.path.join(authority.folder, "pages")
        os.makedirs(self.folder)
        for name, body in pages.items():
            with open(os.path.join(self.folder, name), "w", encoding="utf-8") as page:
                page.write(body)
        self.process = subprocess.Popen(
            ["openssl", "s_server", "-accept", HOST + ":0", "-cert", authority.server[0],
             "-key", authority.server[1], "-CAfile", authority.certificate,
             "-Verify", "1", "-verify_return_error", "-WWW"],
            cwd=self.folder, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        # It says where it listens once it does.
        for line in self.process.stdout:
            if line.startswith("ACCEPT "):
                break
        else:
            raise AssertionError("openssl s_server did not start")
        self.url = "https://%s/" % line.split()[-1]

    def stop(self):
        self.process.kill()
        self.process.wait()
        self.process.stdout.close()


@unittest.skipUnless(own_mounts(), "needs mounts of its own (run as root)")
class ClientCertificateTest(EndToEndTest):
    page_text = test_connection.ConnectionPageTest.page_text
    wait_for_text = test_connection.ConnectionPageTest.wait_for_text
    log_text = test_connection.ConnectionPageTest.log_text
    page_processes = test_connection.ConnectionPageTest.page_processes
    kill_page_process = test_connection.ConnectionPageTest.kill_page_process

    def setUp(self):
        super().setUp()
        self.authority = Authority(self.workdir)
        self.tls = CertificateServer(self.authority, {"orders.html": ORDERS})
        self.addCleanup(self.tls.stop)
        self.server.erp_page("report('erp', 1); location.href = '%sorders.html';" % self.tls.url)

    def start(self, extra_env=None):
        return self.start_client(program=self.authority.trusting_program(), extra_env=extra_env)

    def window_titled(self, client, title):
        found = wait_until(lambda: self.display.windows_of(client.process.pid, "^%s$" % title)
                           or client.exited_early(), "the window " + repr(title))
        self.display.activate(found[0])
        return found[0]

    def gone(self, client, window, title):
        wait_until(lambda: window not in self.display.windows_of(client.process.pid,
                                                                  "^%s$" % title),
                   "the window %r to go" % title)

    def choose_the_file(self, client, pkcs12=None, passwords=("ledger-42",)):
        question = self.window_titled(client, QUESTION)
        self.display.keys("alt+f")
        files = self.window_titled(client, FILE_CHOOSER)
        self.display.keys("ctrl+l")
        self.display.type_text(pkcs12 or self.authority.pkcs12)
        # The chooser lets Return pass until it has read the typed path's folder, so Return is
        # pressed until it closes; only while it has the keyboard, or a Return pressed as it
        # closes would answer the question below it.
        def taken():
            if files not in self.display.windows_of(client.process.pid):
                return True
            if self.display.active_window() == files:
                self.display.keys("Return")
            return False
        wait_until(taken, "the chooser to take the path", interval=0.5)
        # A wrong password asks again.
        for typed in passwords:
            password = self.window_titled(client, PASSWORD)
            self.display.type_text(typed)
            self.display.keys("Return")
            self.gone(client, password, PASSWORD)
        self.gone(client, question, QUESTION)

    def test_a_file_chosen_gets_the_page_and_holds_for_the_host(self):
        client = self.start()
        self.server.report("erp")
        self.choose_the_file(client, passwords=("ledger-24", "ledger-42"))
        self.wait_for_text(client, "Certified orders again")
        self.assertEqual(self.display.windows_of(client.process.pid, "^%s$" % QUESTION), [])
        self.assertEqual(client.close(), 0)
        self.assertIn("a certificate was chosen for " + HOST, self.log_text())

    def test_none_chosen_says_the_server_asked_and_trying_again_asks_again(self):
        client = self.start()
        self.server.report("erp")
        question = self.window_titled(client, QUESTION)
        self.display.keys("Escape")
        self.gone(client, question, QUESTION)
        text = self.wait_for_text(client, ASKED, self.tls.url + "orders.html")
        self.assertNotIn(NOT_SECURE, text)
        # The page's button has the keyboard: Return opens the ERP, which goes to the server
        # again.
        self.display.keys("Return")
        self.choose_the_file(client)
        self.wait_for_text(client, "Certified orders again")
        self.assertEqual(client.close(), 0)

    def test_a_certificate_the_server_refuses_says_so_and_is_forgotten(self):
        stranger = Authority(os.path.join(self.workdir, "stranger"))
        client = self.start()
        self.server.report("erp")
        self.choose_the_file(client, stranger.pkcs12)
        text = self.wait_for_text(client, ASKED, self.tls.url + "orders.html")
        self.assertNotIn(NOT_SECURE, text)
        self.display.keys("Return")
        # Asked again, not answered with the refused one.
        self.choose_the_file(client)
        self.wait_for_text(client, "Certified orders again")
        self.assertEqual(client.close(), 0)
        self.assertIn("the certificate chosen for %s was refused" % HOST, self.log_text())

    def test_a_question_the_engine_gives_up_goes_and_the_next_load_asks_again(self):
        client = self.start()
        self.server.report("erp")
        question = self.window_titled(client, QUESTION)
        # The shell reloads the page whose process ended; the engine gives up the request of
        # the navigation that was under way.
        self.kill_page_process(client)
        self.gone(client, question, QUESTION)
        self.server.report("erp")
        self.choose_the_file(client)
        self.wait_for_text(client, "Certified orders again")
        self.assertEqual(client.close(), 0)

    def test_a_tokens_certificate_chosen_asks_the_pin_and_gets_the_page(self):
        token = SoftToken(self.authority)
        client = self.start(token.env())
        self.server.report("erp")
        question = self.window_titled(client, QUESTION)
        # The token's certificate is offered first, and chosen.
        self.display.keys("alt+u")
        self.gone(client, question, QUESTION)
        pin = self.window_titled(client, PIN_QUESTION)
        self.display.type_text(SoftToken.PIN)
        self.display.keys("Return")
        self.gone(client, pin, PIN_QUESTION)
        self.wait_for_text(client, "Certified orders again")
        self.assertEqual(client.close(), 0)


if __name__ == "__main__":
    unittest.main()
