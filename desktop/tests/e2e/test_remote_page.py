"""A page of the ERP service: a remote page that may call no command and open no window."""
import json
import os
import unittest
import urllib.parse

from harness import (ERP_URL, LOCAL_ORIGIN, EndToEndTest, Home, allowed_commands, pixel,
                     uniform, wait_until)

CHANNEL_FETCH_COMMAND = "plugin:__skiff-channel__|fetch"

# A link over the whole page, so that a click anywhere in the window hits it.
BLANK_LINK = ("<a id='link' href='https://example.com/elsewhere' target='_blank' "
              "style='position:fixed;inset:0;display:block'>elsewhere</a>")


class RemotePageTest(EndToEndTest):
    def test_every_command_is_refused_by_the_access_check(self):
        commands = allowed_commands() + ["greet"]
        self.server.erp_page("""
            const commands = %s;
            Promise.all(commands.map((cmd) => settle(invoke(cmd, {}))))
              .then((outcomes) => report('outcomes', outcomes));
        """ % json.dumps(commands))
        self.start_client()
        outcomes = self.server.report("outcomes")
        self.assertEqual(len(outcomes), 95)
        for command, outcome in zip(commands, outcomes):
            with self.subTest(command=command):
                self.assertEqual(outcome,
                                 {"ok": False, "value": "Command %s not allowed by ACL" % command})

    def test_channel_data_command_is_not_refused_by_the_access_check(self):
        # It reaches the shell's channel plug-in, which holds no data for any channel.
        self.server.erp_page("settle(invoke(%s, {id: 7})).then((outcome) => report('outcome', outcome));"
                             % json.dumps(CHANNEL_FETCH_COMMAND))
        self.start_client()
        outcome = self.server.report("outcome")
        self.assertEqual(outcome, {"ok": False, "value": "channel id 7 holds no data"})

    def test_blank_link_click_is_cancelled_and_reaches_no_handler(self):
        self.server.erp_page("""
            window.addEventListener('unhandledrejection', (event) => report('refused', event.reason));
            window.addEventListener('click', (event) =>
              report('clicked', {prevented: event.defaultPrevented}));
            report('ready', true);
        """, body=BLANK_LINK)
        client = self.start_client()
        window = client.main_window()
        self.server.report("ready")

        self.display.click(window, 400, 300)
        self.assertEqual(self.server.report("clicked"), {"prevented": True})
        self.assertEqual(self.server.report("refused"),
                         "Command plugin:opener|open_url not allowed by ACL")
        self.assertEqual(self.home.opened_targets(), [])
        self.assertEqual(len(self.display.windows_of(client.process.pid)), 1)

    def test_window_open_opens_nothing(self):
        # Called from a click, so the engine's pop-up blocker lets the request through to the
        # shell, which opens nothing.
        self.server.erp_page("""
            document.onclick = () => report('opened', {
              blank: window.open('https://example.com/popup') === null,
              named: window.open('/', 'other') === null});
            report('ready', true);
        """, body="<div style='position:fixed;inset:0'></div>")
        client = self.start_client()
        window = client.main_window()
        self.server.report("ready")
        self.display.click(window, 400, 300)
        self.assertEqual(self.server.report("opened"), {"blank": True, "named": True})
        self.assertEqual(len(self.display.windows_of(client.process.pid)), 1)
        self.assertEqual(self.home.opened_targets(), [])

    def test_call_with_a_wrong_invoke_key_gets_no_reply(self):
        # Calls are answered in the order they arrive: once the second call's refusal is
        # back, the first one has been handled without a reply.
        self.server.erp_page("""
            let wrongKeyAnswered = false;
            fetch('ipc://localhost/plugin%3Aapp%7Cversion', {
              method: 'POST', body: '{}',
              headers: {'Content-Type': 'application/json', 'Skiff-Invoke-Key': 'not-the-key',
                        'Skiff-Callback': '1', 'Skiff-Error': '2'}})
              .then(() => { wrongKeyAnswered = true; }, () => { wrongKeyAnswered = true; });
            settle(invoke('greet', {})).then((outcome) =>
              report('after', {outcome, wrongKeyAnswered}));
        """)
        client = self.start_client()
        self.assertEqual(self.server.report("after"), {
            "outcome": {"ok": False, "value": "Command greet not allowed by ACL"},
            "wrongKeyAnswered": False})
        self.assertIn("invoke key", client.error_output())

    def test_message_posted_while_redirected_to_the_local_origin_stays_remote(self):
        # While a redirect to the local origin is being followed (and refused: the engine
        # follows redirects to http and https only), the engine's address is already the local
        # one; the messages the ERP page posts meanwhile are still remote and refused.
        self.server.redirect("/to-local", LOCAL_ORIGIN + "/index.html")
        self.server.erp_page("""
            location.href = '/to-local';
            (function post() {
              window.__SKIFF_INTERNALS__.postMessage({cmd: 'plugin:opener|open_url',
                callback: 1, error: 2, payload: {url: 'https://example.com/borrowed'}, options: {}});
              setTimeout(post, 0);
            })();
        """)
        client = self.start_client()
        window = client.main_window()
        # The engine's error page about the refused redirect replaces the (blank) ERP page.
        wait_until(lambda: not uniform(self.display.pixels(window)), "the engine's error page")
        self.assertEqual(client.close(), 0)
        self.assertEqual(self.home.opened_targets(), [])

    def test_zoom_keys_and_developer_tools_keys_do_nothing(self):
        self.server.erp_page("""
            window.addEventListener('keydown', (event) => {
              if (event.key === 'z') report('state', {width: innerWidth, ratio: devicePixelRatio});
            });
            report('ready', {width: innerWidth, ratio: devicePixelRatio});
        """)
        client = self.start_client()
        window = client.main_window()
        before = self.server.report("ready")

        self.display.click(window, 700, 450)
        self.display.keys("ctrl+plus", "ctrl+equal", "ctrl+minus", "F12", "ctrl+shift+i")
        self.display.run("xdotool", "keydown", "ctrl", "click", "4", "click", "4", "keyup", "ctrl")
        self.display.keys("z")
        self.assertEqual(self.server.report("state"), before)
        self.assertEqual(len(self.display.windows_of(client.process.pid)), 1)

    def test_download_goes_to_the_downloads_folder_with_a_visible_bar(self):
        self.server.serve("/files/ledger.csv", "account,amount\n4000,12.50\n", "text/csv",
                          {"Content-Disposition": "attachment; filename=\"ledger.csv\""})
        self.server.erp_page("""
            document.body.style.background = '#ffffff';
            const link = document.createElement('a');
            link.href = '/files/ledger.csv';
            document.body.append(link);
            link.click();
        """)
        client = self.start_client()
        window = client.main_window()
        saved = self.home.downloads + "/ledger.csv"
        wait_until(lambda: os.path.exists(saved) and os.path.getsize(saved) == 26,
                   "the downloaded file")
        with open(saved, encoding="utf-8") as data:
            self.assertEqual(data.read(), "account,amount\n4000,12.50\n")

        def bar_shown():
            image = self.display.pixels(window)
            width, height, _ = image
            row = [pixel(image, x, height - 20) for x in range(0, width, 8)]
            return any(colour != (255, 255, 255) for colour in row)

        wait_until(bar_shown, "the download bar at the bottom of the window")

    def test_permission_requests_are_asked_natively(self):
        # The engine passes a notification request on only after a user gesture: a click.
        self.server.erp_page("""
            document.onclick = () => Notification.requestPermission().then(
              (result) => report('permission', result));
            report('ready', true);
        """, body="<div style='position:fixed;inset:0'></div>")
        question = "%s wants to show notifications" % urllib.parse.urlsplit(ERP_URL).netloc
        for answer, expected in (("alt+a", "granted"), ("alt+b", "denied")):
            with self.subTest(answer=answer):
                # A home of its own: the answer is kept for the site.
                self.home = Home(os.path.join(self.workdir, "home-" + answer))
                client = self.start_client()
                window = client.main_window()
                self.server.report("ready")
                self.display.click(window, 400, 300)
                prompt = wait_until(lambda: self.display.windows_of(client.process.pid,
                                                                    "^%s$" % question),
                                    "the permission question")[0]
                self.display.run("xdotool", "windowactivate", "--sync", str(prompt))
                self.display.keys(answer)
                self.assertEqual(self.server.report("permission"), expected)
                client.stop()

    def test_navigation_in_place_goes_anywhere(self):
        self.server.serve("/next", "<script src='/report.js'></script>"
                                   "<script>report('arrived', location.href)</script>")
        self.server.erp_page("location.href = '/next';")
        self.start_client()
        self.assertEqual(self.server.report("arrived"), ERP_URL + "next")

    def test_escape_closes_the_engines_sign_in_box_as_cancel_does(self):
        # A page behind HTTP authentication: the engine asks for a user name and password and,
        # when the user cancels, shows the page the server sent with its refusal.
        refusal = ("<!doctype html><script src='/report.js'></script>"
                   "<script>report('refusal-shown', true)</script>")
        self.server.serve("/", refusal, headers={"WWW-Authenticate": 'Basic realm="ERP"'},
                          status=401)
        client = self.start_client()
        window = client.main_window()
        wait_until(lambda: not uniform(self.display.pixels(window)), "the sign-in box")
        self.display.activate(window)
        self.display.keys("Escape")
        self.assertEqual(self.server.report("refusal-shown"), True)
        # The box went with the key; the refusal page is a blank one.
        wait_until(lambda: uniform(self.display.pixels(window)), "the sign-in box to go")
        self.assertEqual(self.server.requests.count("/"), 1)

if __name__ == "__main__":
    unittest.main()
