"""The Windows program's own update under Wine with the stand-in WebView2 runtime: installed per
user (a copy signed with a test certificate that the prefix trusts, in the user's programs
folder), it finds a newer installer signed with the same certificate on a feed of this test,
fetches and checks it, and offers it in a notice of its own. "Restart now" closes the window as
the user's close does (the page is asked first), keeps the page the user was on, and starts
the installer silently with a handle of the ended client and /RELAUNCH; the next start opens
that page again and says whether the update went through. "Later" starts the installer at the
user's close, without /RELAUNCH. The installer is a stand-in that writes down its command line
and whether the client had ended when it got to run; the real installer's side is tested with
the packages. Last, the whole chain with the real installers: the release installed by its
installer, and the next release (another version, in its settings and its version resource)
installed by "Restart now" and started again by its installer on the same page.

Environment (set by CTest): as for test_program_with_standin.py, and SKIFF_SIGN (the
packaging's signing script), SKIFF_INSTALLER_STANDIN, SKIFF_MAKE_INSTALLER (the packaging's
installer script), SKIFF_RUN_SIGNED, SKIFF_VERSION (the program's version) and
SKIFF_NEXT_PROGRAM (the same program as version 9.0.0).
"""
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "packaging"))
from installer_test import (RUNTIME_KEY, UNINSTALL_KEY, TestCertificate,  # noqa: E402
                            trusted_root_entries)
from loopback_server import LoopbackServer, send  # noqa: E402
from standin_program import (ERP, PATIENCE, PROGRAM, WINE_RUN, ProgramRun,  # noqa: E402
                             log_file, log_size, wait_until, windows_titled)
from wine_session import windows_path  # noqa: E402

NEWER = NEXT = "9.0.0"
POLICY_KEY = "HKCU\\Software\\Policies\\Corvanta\\ERP"
READY = f"Corvanta ERP {NEWER} is ready."
ORDERS = ERP + "/orders/42?tab=lines"


def wine(*command):
    return subprocess.run([WINE_RUN, *command], capture_output=True, text=True, timeout=PATIENCE)


def signed(program, certificate, folder, name):
    copy = os.path.join(folder, name)
    shutil.copyfile(program, copy)
    subprocess.run([os.environ["SKIFF_SIGN"], copy],
                   env=dict(os.environ, **certificate.signing_environment()), check=True,
                   capture_output=True)
    return copy


class UpdateRestartWithStandIn(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="corvanta-update-restart-")
        cls.addClassCleanup(shutil.rmtree, cls.work, ignore_errors=True)
        # The prefix is made by its first command.
        wine("reg", "add", POLICY_KEY, "/v", "UpdateMode", "/t", "REG_SZ", "/d", "install", "/f")
        cls.certificate = certificate = TestCertificate(cls.work, "Corvanta Test Signing")
        entries = os.path.join(cls.work, "root.reg")
        with open(entries, "w", encoding="ascii") as out:
            out.write("REGEDIT4\n\n" + trusted_root_entries(certificate.pem))
        wine("reg", "import", windows_path(entries))
        # A runtime for the user, which the installer then leaves alone.
        wine("reg", "add", "HKCU\\" + RUNTIME_KEY, "/v", "pv", "/t", "REG_SZ", "/d",
             "120.0.2210.91", "/f")
        local = os.path.dirname(os.path.dirname(os.path.dirname(log_file())))
        cls.updates = os.path.join(local, "com.corvanta.erp", "updates")
        programs = os.path.join(local, "Programs", "Corvanta ERP")
        os.makedirs(programs, exist_ok=True)
        cls.program = signed(PROGRAM, certificate, programs, "corvanta-erp.exe")
        with open(signed(os.environ["SKIFF_INSTALLER_STANDIN"], certificate, cls.work,
                         "setup.exe"), "rb") as installer:
            cls.installer = installer.read()
        cls.digest = hashlib.sha256(cls.installer).hexdigest()
        cls.server = LoopbackServer(cls.respond)
        cls.addClassCleanup(cls.server.stop)
        wine("reg", "add", POLICY_KEY, "/v", "UpdateFeedUrl", "/t", "REG_SZ", "/d",
             cls.server.base + "/releases/windows-x64.json", "/f")

    @classmethod
    def respond(cls, request):
        if request.path == "/releases/windows-x64.json":
            send(request, json.dumps({"version": NEWER, "url": cls.server.base + "/setup.exe",
                                      "size": len(cls.installer), "sha256": cls.digest,
                                      "notes": "Faster order lists."}).encode())
        elif request.path == "/setup.exe":
            send(request, cls.installer)
        else:
            request.send_error(404)

    def setUp(self):
        shutil.rmtree(self.updates, ignore_errors=True)

    def kept_installer(self):
        return os.path.join(self.updates, f"corvanta-erp-{self.digest}-setup.exe")

    def installer_record(self):
        """What the stand-in installer wrote down, once it has."""
        path = self.kept_installer() + ".txt"
        if not os.path.exists(path):
            return None
        with open(path, encoding="utf-8") as record:
            lines = record.read().splitlines()
        return lines if len(lines) == 2 else None

    def run_program(self, events, user, page=ERP + "/", afterwards=None):
        """Runs the installed program with the page script `events` (for its first page),
        lets `user(env)` act and waits for the program's end, then lets `afterwards(env)` act
        on the same display; the record and the log."""
        with tempfile.TemporaryDirectory(dir=self.work) as work:
            run = ProgramRun(work, events if isinstance(events, dict) else {page: events},
                             program=self.program)
            try:
                run.await_entry("the page's script", event="script_played")
                user(run.env)
                self.assertEqual(run.wait(), 0)
                if afterwards:
                    afterwards(run.env)
            finally:
                run.stop()
        return run.record, run.log

    def answer_notice(self, env, key):
        notice = wait_until(lambda: windows_titled(env, READY), "the notice of the update")[0]
        subprocess.run(["xdotool", "windowactivate", "--sync", str(notice)], env=env, check=True)
        subprocess.run(["xdotool", "key", key], env=env, check=True)
        wait_until(lambda: not windows_titled(env, READY), "the notice to go")

    def test_1_restart_now_asks_the_page_installs_and_comes_back_on_the_same_page(self):
        def user(env):
            self.answer_notice(env, "alt+r")

        record, log = self.run_program([
            {"name": "to an order", "kind": "navigation_completed", "uri": ORDERS,
             "success": True},
            {"name": "answers", "kind": "close_answers", "answers": ["closes"]},
        ], user)
        # The page was asked, as at the user's close.
        self.assertTrue(find_entry_in(record, event="close_answers"), record)
        self.assertIn(f"INFO updates: Corvanta ERP {NEWER} is downloaded and checked\n", log)
        self.assertIn(f"INFO updates: installing Corvanta ERP {NEWER} and starting it again\n",
                      log)
        arguments, waited = wait_until(self.installer_record, "the installer's run")
        self.assertRegex(arguments, r"^/S /UPDATE=\d+ /RELAUNCH$")
        self.assertEqual(waited, "the client had ended")

        # The next start: the page the user was on, and what became of the update (here the
        # stand-in installed nothing).
        record, log = self.run_program(
            [{"name": "loaded", "kind": "navigation_completed", "success": True}],
            lambda env: subprocess.run(["wmctrl", "-ic", hex(self.main_window(env))], env=env,
                                       check=True), page=ORDERS)
        self.assertEqual([e["uri"] for e in record if e.get("call") == "Navigate"], [ORDERS])
        self.assertIn(f"WARN updates: the update to Corvanta ERP {NEWER} was not installed", log)

    def test_2_later_installs_at_the_users_close_and_starts_nothing(self):
        def user(env):
            self.answer_notice(env, "alt+l")
            subprocess.run(["wmctrl", "-ic", hex(self.main_window(env))], env=env, check=True)

        _, log = self.run_program([
            {"name": "loaded", "kind": "navigation_completed", "success": True},
            {"name": "answers", "kind": "close_answers", "answers": ["closes"]},
        ], user)
        self.assertIn(f"INFO updates: installing Corvanta ERP {NEWER} at exit\n", log)
        arguments, waited = wait_until(self.installer_record, "the installer's run")
        self.assertRegex(arguments, r"^/S /UPDATE=\d+$")
        self.assertEqual(waited, "the client had ended")

    def test_3_the_next_release_is_installed_for_real_and_comes_back_on_the_same_page(self):
        installers = {version: self.build_installer(version, program) for version, program in (
            (os.environ["SKIFF_VERSION"], PROGRAM), (NEXT, os.environ["SKIFF_NEXT_PROGRAM"]))}
        installed = wine(windows_path(installers[os.environ["SKIFF_VERSION"]]), "/S")
        self.assertEqual(installed.returncode, 0, self.installer_log())
        with open(installers[NEXT], "rb") as installer:
            type(self).installer = installer.read()
        type(self).digest = hashlib.sha256(self.installer).hexdigest()

        def come_back(env):
            wait_until(lambda: f"the update to {NEXT} went through" in self.log_since(start),
                       "the next release's start")
            subprocess.run(["wmctrl", "-ic", hex(self.main_window(env))], env=env, check=True)
            wait_until(lambda: self.log_since(start).count("the last window closed") == 2,
                       "the next release's end")

        start = log_size()
        ends = {"name": "answers", "kind": "close_answers", "answers": ["closes"]}
        record, _ = self.run_program({
            ERP + "/": [{"name": "to an order", "kind": "navigation_completed", "uri": ORDERS,
                         "success": True}, ends],
            ORDERS: [{"name": "loaded", "kind": "navigation_completed", "success": True}, ends],
        }, lambda env: self.answer_notice(env, "alt+r"), afterwards=come_back)
        log = self.log_since(start)
        self.assertIn(f"INFO updates: installing Corvanta ERP {NEXT} and starting it again\n", log)
        self.assertIn(f"INFO start: Corvanta ERP {NEXT}, ", log)
        self.assertEqual([e["uri"] for e in record if e.get("call") == "Navigate"][-1], ORDERS)
        entry = wine("reg", "query", "HKCU\\" + UNINSTALL_KEY, "/v", "DisplayVersion").stdout
        self.assertIn(NEXT, entry, self.installer_log())
        with open(self.program, "rb") as program:
            self.assertIn(("ProductVersion\0" + NEXT).encode("utf-16-le"), program.read())

    def build_installer(self, version, program):
        """The per-user installer of `program` as `version`, signed like the release."""
        output = os.path.join(self.work, f"corvanta-erp_{version}_x64-setup.exe")
        result = subprocess.run(
            [os.environ["SKIFF_MAKE_INSTALLER"], version, program, os.environ["SKIFF_RUN_SIGNED"],
             output], env=dict(os.environ, **self.certificate.signing_environment()),
            capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return output

    def installer_log(self):
        temp = wine("cmd", "/c", "echo", "%TEMP%").stdout.strip()
        path = os.path.join(wine("winepath", "-u", temp).stdout.strip(), "corvanta-erp-setup.log")
        if not os.path.exists(path):
            return "(the installer wrote no log)"
        with open(path, encoding="latin-1") as log:
            return log.read()

    def log_since(self, start):
        with open(log_file(), encoding="utf-8") as log:
            log.seek(start)
            return log.read()

    def main_window(self, env):
        return wait_until(lambda: windows_titled(env, "Corvanta ERP"), "the program's window")[0]


def find_entry_in(record, **fields):
    return next((e for e in record if all(e.get(k) == v for k, v in fields.items())), None)


if __name__ == "__main__":
    unittest.main(verbosity=2)
