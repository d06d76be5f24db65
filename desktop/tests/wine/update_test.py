#!/usr/bin/env python3
"""The client's update checks under Wine, each a real download through WinHTTP from a server on
the loopback: the feed read, a newer installer fetched into the updates folder (resumed where an
earlier attempt stopped) and kept only when its size, SHA-256 and signature match; every other
feed or installer refused with one log line; the policies of the registry; per-machine installs,
which never fetch an installer. The running program and the installers are small programs signed
with throwaway certificates that the prefix trusts as roots."""
import argparse
import glob
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "packaging"))
from installer_test import TestCertificate, trusted_root_entries  # noqa: E402
from loopback_server import LoopbackServer, send  # noqa: E402
from wine_session import WithSession, windows_path  # noqa: E402

ARGS = None
RUNNING = "1.0.0"
POLICY_KEY = "Software\\Policies\\Corvanta\\ERP"


class ReleaseServer(LoopbackServer):
    """The releases folder on the loopback: a feed and an installer, with Range requests
    answered as a web server does; it records each request's path and range."""

    def __init__(self):
        self.files = {}
        super().__init__(self.respond,
                         record=lambda request: (request.path, request.headers.get("Range")))

    def respond(self, request):
        body = self.files.get(request.path)
        if isinstance(body, str):
            send(request, b"", 302, [("Location", body)])
            return
        if body is None:
            request.send_error(404)
            return
        ranged = request.headers.get("Range", "")
        if ranged.startswith("bytes=") and ranged.endswith("-"):
            start = int(ranged[6:-1])
            if start >= len(body):
                request.send_error(416)
                return
            send(request, body[start:], 206,
                 [("Content-Range", f"bytes {start}-{len(body) - 1}/{len(body)}")])
        else:
            send(request, body)


def signed_copy(program, certificate, folder, name):
    copy = os.path.join(folder, name)
    shutil.copyfile(program, copy)
    if certificate:
        subprocess.run([ARGS.sign, copy], env=dict(os.environ, **certificate.signing_environment()),
                       check=True, capture_output=True)
    with open(copy, "rb") as signed:
        return signed.read()


class UpdateSession(WithSession):
    """A fresh prefix that trusts two test roots; the program signed with the first, placed
    where the per-user installer puts it; installers signed with either or neither."""
    display = False

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="corvanta-updates-")
        cls.addClassCleanup(shutil.rmtree, cls.work, ignore_errors=True)
        cls.own = TestCertificate(cls.work, "Corvanta Test Signing")
        cls.other = TestCertificate(cls.work, "Corvanta Other Signing")
        cls.program = signed_copy(ARGS.program, cls.own, cls.work, "corvanta-erp.exe")
        cls.unsigned_program = signed_copy(ARGS.program, None, cls.work, "unsigned.exe")
        cls.installer = signed_copy(ARGS.installer, cls.own, cls.work, "setup.exe")
        cls.unsigned_installer = signed_copy(ARGS.installer, None, cls.work, "unsigned-setup.exe")
        cls.other_installer = signed_copy(ARGS.installer, cls.other, cls.work, "other-setup.exe")
        cls.server = ReleaseServer()
        cls.addClassCleanup(cls.server.stop)
        super().setUpClass()
        try:
            cls.session.import_registry(trusted_root_entries(cls.own.pem)
                                        + trusted_root_entries(cls.other.pem))
            cls.local = os.path.dirname(os.path.dirname(cls.session.log_folder()))
            cls.updates = os.path.join(cls.local, "com.corvanta.erp", "updates")
            cls.per_user = cls.place(os.path.join(cls.local, "Programs", "Corvanta ERP"),
                                     cls.program)
            cls.per_machine = cls.place(os.path.join(cls.session.env["WINEPREFIX"], "drive_c",
                                                     "Program Files", "Corvanta ERP"), cls.program)
            cls.unsigned = cls.place(os.path.join(cls.local, "Programs", "Unsigned"),
                                     cls.unsigned_program)
        except BaseException:
            cls.session.close()
            raise

    @classmethod
    def place(cls, folder, program):
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "corvanta-erp.exe")
        with open(path, "wb") as out:
            out.write(program)
        return path

    def setUp(self):
        shutil.rmtree(self.updates, ignore_errors=True)
        shutil.rmtree(self.session.log_folder(), ignore_errors=True)
        self.session.run("reg", "delete", "HKCU\\" + POLICY_KEY, "/f")
        self.session.run("reg", "delete", "HKLM\\" + POLICY_KEY, "/f")
        self.server.requests.clear()

    def publish(self, installer, version="1.1.0", **changes):
        """The installer and its feed, as make_feed.py writes it, with `changes` applied."""
        self.server.files["/releases/setup.exe"] = installer
        feed = {"version": version, "url": self.server.base + "/releases/setup.exe",
                "size": len(installer), "sha256": hashlib.sha256(installer).hexdigest(),
                "notes": "Fixes."}
        feed.update(changes)
        self.server.files["/releases/windows-x64.json"] = json.dumps(feed, indent=2).encode()
        return self.server.base + "/releases/windows-x64.json"

    def drive_c_path(self, path):
        """The program's path as Windows names it (C:, not the host's Z: drive), which decides
        whether it lies in the user's programs folder."""
        drive_c = os.path.join(self.session.env["WINEPREFIX"], "drive_c")
        return "C:\\" + os.path.relpath(path, drive_c).replace("/", "\\")

    def check(self, feed, program=None, bundle="nsis", *options):
        result = self.session.run(windows_path(ARGS.check), feed,
                                  self.drive_c_path(program or self.per_user), RUNNING, bundle,
                                  *options)
        self.assertEqual(result.returncode, 0, result.stderr)
        return json.loads(result.stdout.strip().splitlines()[-1])

    def set_policy(self, root, name, value):
        self.session.run("reg", "add", f"{root}\\{POLICY_KEY}", "/v", name, "/t", "REG_SZ",
                         "/d", value, "/f")

    def update_lines(self):
        lines = []
        for path in glob.glob(os.path.join(self.session.log_folder(), "*.log")):
            with open(path, encoding="utf-8") as log:
                lines += [line.rstrip("\n") for line in log if " updates: " in line]
        return lines

    def kept_files(self):
        return sorted(os.listdir(self.updates)) if os.path.isdir(self.updates) else []

    def installer_requests(self):
        return [request for request in self.server.requests if request[0] == "/releases/setup.exe"]


class Download(UpdateSession):
    def test_a_newer_correctly_signed_installer_is_fetched_checked_and_kept(self):
        # What an earlier release left: its installer and a partial download.
        os.makedirs(self.updates)
        for name in ("corvanta-erp-" + "1" * 64 + "-setup.exe", "corvanta-erp-" + "2" * 64
                     + ".partial"):
            with open(os.path.join(self.updates, name), "wb") as stale:
                stale.write(b"MZ")
        outcome = self.check(self.publish(self.installer))
        self.assertEqual(outcome["kind"], "ready", outcome)
        digest = hashlib.sha256(self.installer).hexdigest()
        self.assertEqual(self.kept_files(), [f"corvanta-erp-{digest}-setup.exe"])
        with open(os.path.join(self.updates, self.kept_files()[0]), "rb") as kept:
            self.assertEqual(kept.read(), self.installer)
        self.assertEqual(len(self.update_lines()), 1, self.update_lines())
        self.assertRegex(self.update_lines()[0],
                         r" INFO updates: Corvanta ERP 1\.1\.0 is downloaded and checked$")

    def test_a_download_that_stopped_is_resumed_where_it_stopped(self):
        feed = self.publish(self.installer)
        digest = hashlib.sha256(self.installer).hexdigest()
        os.makedirs(self.updates)
        half = len(self.installer) // 2
        with open(os.path.join(self.updates, f"corvanta-erp-{digest}.partial"), "wb") as partial:
            partial.write(self.installer[:half])
        self.assertEqual(self.check(feed)["kind"], "ready")
        self.assertEqual(self.installer_requests(), [("/releases/setup.exe", f"bytes={half}-")])
        with open(os.path.join(self.updates, f"corvanta-erp-{digest}-setup.exe"), "rb") as kept:
            self.assertEqual(kept.read(), self.installer)

    def test_no_server_means_no_update_and_one_line(self):
        with socket_without_listener() as port:
            outcome = self.check(f"http://127.0.0.1:{port}/releases/windows-x64.json")
        self.assertEqual(outcome["kind"], "unreachable", outcome)
        self.assertEqual(self.kept_files(), [])
        self.assertEqual(len(self.update_lines()), 1, self.update_lines())
        self.assertRegex(self.update_lines()[0],
                         r" INFO updates: no update check: the feed: .*; trying again later$")


class socket_without_listener:
    """A loopback port that is taken but where nobody listens."""

    def __enter__(self):
        import socket
        self.socket = socket.socket()
        self.socket.bind(("127.0.0.1", 0))
        return self.socket.getsockname()[1]

    def __exit__(self, *exc):
        self.socket.close()


class Refusals(UpdateSession):
    def test_each_refused_feed_or_installer_leaves_nothing_and_one_line(self):
        digest = hashlib.sha256(self.installer).hexdigest()
        cases = [
            ("wrong hash", lambda: self.publish(self.installer, sha256="0" * 64),
             r"WARN updates: update refused: the installer's SHA-256 is " + digest
             + ", not the feed's 0{64}$", True),
            ("too short", lambda: self.publish(self.installer, size=len(self.installer) + 1),
             r"WARN updates: update refused: the installer is \d+ bytes, not the feed's \d+$",
             True),
            ("too long", lambda: self.publish(self.installer, size=len(self.installer) - 1),
             r"WARN updates: update refused: the installer is larger than the feed's \d+ bytes$",
             True),
            ("unsigned", lambda: self.publish(self.unsigned_installer),
             r"WARN updates: update refused: the installer is refused: its signature does not "
             r"verify \(0x[0-9A-F]{8}\)$", True),
            ("another certificate", lambda: self.publish(self.other_installer),
             r"WARN updates: update refused: the installer is signed by another certificate "
             r"than the program$", True),
            ("same version", lambda: self.publish(self.installer, version=RUNNING),
             r"INFO updates: no update: the feed's Corvanta ERP 1\.0\.0 is not newer than this "
             r"one$", False),
            ("older version", lambda: self.publish(self.installer, version="0.9.9"),
             r"INFO updates: no update: the feed's Corvanta ERP 0\.9\.9 is not newer than this "
             r"one$", False),
            ("malformed feed", lambda: self.publish(self.installer, size="many"),
             r"WARN updates: update refused: the feed's \"size\" is not a whole number$", False),
            ("installer on another host",
             lambda: self.publish(self.installer,
                                  url=self.server.base.replace("127.0.0.1", "localhost")
                                  + "/releases/setup.exe"),
             r"WARN updates: update refused: the installer's address is not on the feed's host "
             r"http://127\.0\.0\.1:\d+$", False),
        ]
        for name, publish, line, fetched in cases:
            with self.subTest(name):
                self.setUp()
                outcome = self.check(publish())
                self.assertIn(outcome["kind"], ("refused", "nothing"), outcome)
                self.assertEqual(self.kept_files(), [])
                lines = self.update_lines()
                self.assertEqual(len(lines), 1, lines)
                self.assertRegex(lines[0], line)
                self.assertEqual(bool(self.installer_requests()), fetched, self.server.requests)
        # The client keeps working: the next check with a good feed succeeds.
        self.setUp()
        self.assertEqual(self.check(self.publish(self.installer))["kind"], "ready")

    def test_a_redirect_to_another_host_is_not_followed(self):
        self.publish(self.installer)
        self.server.files["/elsewhere/setup.exe"] = self.installer
        self.server.files["/releases/setup.exe"] = (
            self.server.base.replace("127.0.0.1", "localhost") + "/elsewhere/setup.exe")
        outcome = self.check(self.server.base + "/releases/windows-x64.json")
        self.assertEqual(outcome["kind"], "unreachable", outcome)
        self.assertNotIn("/elsewhere/setup.exe", [path for path, _ in self.server.requests])
        self.assertEqual(self.kept_files(), [])
        self.assertEqual(len(self.update_lines()), 1, self.update_lines())
        self.assertRegex(self.update_lines()[0], r"INFO updates: no update check: the installer: "
                         r"the server answered HTTP 302; trying again later$")

    def test_a_release_build_fetches_no_feed_that_is_not_https(self):
        outcome = self.check(self.publish(self.installer), self.per_user, "nsis", "https-only")
        self.assertEqual(outcome["kind"], "nothing", outcome)
        self.assertEqual(self.server.requests, [])
        self.assertEqual(self.update_lines(), [self.update_lines()[0]])
        self.assertRegex(self.update_lines()[0], r"WARN updates: updates are off: the built-in "
                         r"feed address: the feed address is not HTTPS$")

    def test_an_unsigned_program_fetches_no_installer(self):
        outcome = self.check(self.publish(self.installer), self.unsigned)
        self.assertEqual(outcome["kind"], "refused", outcome)
        self.assertEqual(self.installer_requests(), [])
        self.assertEqual(self.kept_files(), [])
        self.assertEqual(len(self.update_lines()), 1, self.update_lines())
        self.assertRegex(self.update_lines()[0], r"WARN updates: update refused: the running "
                         r"program is not signed, so it installs no update: ")


class Policy(UpdateSession):
    def test_off_fetches_nothing_and_the_machine_wins_over_the_user(self):
        feed = self.publish(self.installer)
        self.set_policy("HKCU", "UpdateMode", "off")
        self.assertEqual(self.check(feed)["kind"], "nothing")
        self.assertEqual(self.server.requests, [])
        self.set_policy("HKLM", "UpdateMode", "install")
        self.assertEqual(self.check(feed)["kind"], "ready")

    def test_notify_tells_once_per_version_and_fetches_no_installer(self):
        self.set_policy("HKLM", "UpdateMode", "notify")
        self.set_policy("HKCU", "UpdateMode", "install")
        feed = self.publish(self.installer)
        self.assertEqual(self.check(feed)["kind"], "notify")
        self.assertEqual(self.check(feed)["kind"], "nothing")
        self.assertEqual(self.installer_requests(), [])
        lines = self.update_lines()
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], r"INFO updates: Corvanta ERP 1\.1\.0 is available; the "
                         r"administrator installs updates$")
        self.assertEqual(self.check(self.publish(self.installer, version="1.2.0"))["kind"],
                         "notify")

    def test_the_policys_feed_address_replaces_the_built_in_one(self):
        mirror = self.publish(self.installer)
        self.set_policy("HKLM", "UpdateFeedUrl", mirror)
        outcome = self.check(self.server.base + "/elsewhere.json")
        self.assertEqual(outcome["kind"], "ready", outcome)
        self.assertEqual(self.server.requests[0], ("/releases/windows-x64.json", None))

    def test_a_per_machine_install_never_fetches_an_installer(self):
        feed = self.publish(self.installer)
        for program, bundle in ((self.per_machine, "nsis"), (self.per_user, "msi"),
                                (self.per_user, "none")):
            with self.subTest(program=program, bundle=bundle):
                self.setUp()
                self.assertEqual(self.check(feed, program, bundle)["kind"], "nothing")
                self.assertEqual(self.server.requests, [])
                self.set_policy("HKLM", "UpdateMode", "install")
                self.assertEqual(self.check(feed, program, bundle)["kind"], "notify")
                self.assertEqual(self.installer_requests(), [])
                self.assertEqual(self.kept_files(), ["notified"])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ("--check", "--program", "--installer", "--sign"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
