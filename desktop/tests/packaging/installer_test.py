#!/usr/bin/env python3
"""The Windows installer under Wine. Each test class builds the installers it needs with the
packaging script and installs them into a fresh Wine prefix of its own (with a virtual display
and a window manager where the program is started), using the Wine helpers of the program's own
tests."""
import argparse
import getpass
import glob
import http.server
import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wine"))
import program_test  # noqa: E402
from program_test import FAIL_FAST_STATUS, TITLE, WithSession, windows_path  # noqa: E402

ARGS = None

UNINSTALL_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\com.corvanta.erp"
RUNTIME_KEY = "Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
MARKER = b"__CORVANTA_BUNDLE_TYPE__"
EXIT_RUNTIME_MISSING = 3
EXIT_CLIENT_RUNNING = 4
BOOTSTRAPPER_PATH = "/MicrosoftEdgeWebview2Setup.exe"


def build_installer(output, version, environment=None, defines=()):
    """The installer made by the packaging script, as scripts/package.sh makes it."""
    env = dict(os.environ)
    env.pop("CORVANTA_SIGN_PKCS12", None)
    env.update(environment or {})
    subprocess.run([ARGS.make_installer, version, ARGS.program, ARGS.run_signed, output,
                    *("-D" + define for define in defines)],
                   env=env, check=True, capture_output=True, timeout=300)
    return output


class BootstrapperServer:
    """A local HTTP server standing in for the bootstrapper's address; it counts requests."""

    def __init__(self, body=b""):
        self.requests = []
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                server.requests.append(self.path)
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}{BOOTSTRAPPER_PATH}"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class RefusingAddress:
    """An address where nothing answers: the port is taken, but nobody listens on it."""

    def __init__(self):
        self.socket = socket.socket()
        self.socket.bind(("127.0.0.1", 0))
        self.url = f"http://127.0.0.1:{self.socket.getsockname()[1]}{BOOTSTRAPPER_PATH}"


class TestCertificate:
    """A throwaway code-signing certificate (self-signed) and its PKCS#12 file."""

    def __init__(self, folder, name):
        self.pem = os.path.join(folder, name + ".pem")
        self.pkcs12 = os.path.join(folder, name + ".p12")
        key = os.path.join(folder, name + ".key")
        self.password = "test-only-" + name
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                        "-subj", f"/CN={name}/O=Corvanta Test", "-addext",
                        "extendedKeyUsage=codeSigning", "-keyout", key, "-out", self.pem],
                       check=True, capture_output=True)
        subprocess.run(["openssl", "pkcs12", "-export", "-inkey", key, "-in", self.pem, "-out",
                        self.pkcs12, "-passout", "pass:" + self.password],
                       check=True, capture_output=True)

    def signing_environment(self):
        return {"CORVANTA_SIGN_PKCS12": self.pkcs12, "CORVANTA_SIGN_PASSWORD": self.password,
                "CORVANTA_SIGN_TIMESTAMP_URL": ""}

    def verifies(self, path):
        result = subprocess.run(["osslsigncode", "verify", "-CAfile", self.pem, "-in", path],
                                capture_output=True, text=True)
        return result.returncode == 0


class InstallerSession(WithSession):
    """A fresh prefix; helpers to install, read back and uninstall."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="corvanta-installer-")
        super().setUpClass()
        user = getpass.getuser()
        cls.drive_c = os.path.join(cls.session.env["WINEPREFIX"], "drive_c")
        cls.profile = os.path.join(cls.drive_c, "users", user, "AppData", "Local",
                                   "com.corvanta.erp")
        cls.install_dir = os.path.join(cls.drive_c, "users", user, "AppData", "Local", "Programs",
                                       "Corvanta ERP")
        cls.start_menu_shortcut = os.path.join(
            cls.drive_c, "users", user, "AppData", "Roaming", "Microsoft", "Windows",
            "Start Menu", "Programs", "Corvanta ERP.lnk")
        cls.desktop_shortcut = os.path.join(cls.drive_c, "users", user, "Desktop",
                                            "Corvanta ERP.lnk")
        cls.log = os.path.join(cls.drive_c, "users", user, "AppData", "Local", "Temp",
                               "corvanta-erp-setup.log")

    def install(self, installer, *options):
        """Runs the installer silently; its exit status."""
        return self.session.run(windows_path(installer), "/S", *options).returncode

    def entry(self, root="HKCU"):
        """The uninstall entry's values as read back from the registry; None without one."""
        result = self.session.run("reg", "query", f"{root}\\{UNINSTALL_KEY}")
        if result.returncode != 0:
            return None
        values = {}
        for name, kind, data in re.findall(r"^ {4}(\S+) {4}(REG_\w+) {4}(.*?)\r?$",
                                           result.stdout, re.M):
            values[name] = int(data, 16) if kind == "REG_DWORD" else data
        return values

    def uninstall_quietly(self, *options, root="HKCU"):
        """Runs the entry's quiet uninstall command, as a deployment tool does."""
        command = self.entry(root)["QuietUninstallString"]
        program, rest = re.fullmatch(r'"([^"]+)" (.*)', command).groups()
        arguments = rest.split(" _?=")
        arguments = [*arguments[0].split(), *options, "_?=" + arguments[1]]
        unix_program = self.session.run("winepath", "-u", program).stdout.strip()
        return self.session.run(windows_path(unix_program), *arguments).returncode

    def make_profile(self):
        os.makedirs(self.profile, exist_ok=True)
        with open(os.path.join(self.profile, "Cookies"), "w") as cookies:
            cookies.write("the user's log-in")

    def log_lines(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="latin-1") as log:
            return log.read().splitlines()

    def installed_files(self):
        return sorted(os.listdir(self.install_dir)) if os.path.isdir(self.install_dir) else []


class PerUserInstall(InstallerSession):
    """Signed with a throwaway certificate; no WebView2 Runtime and no network."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.certificate = TestCertificate(cls.work, "Corvanta Test Signing")
        cls.nowhere = RefusingAddress()
        cls.installer = build_installer(
            os.path.join(cls.work, "corvanta-erp-setup.exe"), ARGS.version,
            cls.certificate.signing_environment(),
            ["WEBVIEW2_BOOTSTRAPPER_URL=" + cls.nowhere.url])

    def test_1_installs_silently_for_the_user_and_reports_the_failed_runtime_download(self):
        self.assertEqual(self.install(self.installer), EXIT_RUNTIME_MISSING)
        self.assertEqual(self.installed_files(), ["corvanta-erp.exe", "uninstall.exe"])
        self.assertTrue(os.path.isfile(self.start_menu_shortcut))
        self.assertFalse(os.path.exists(self.desktop_shortcut))
        failures = [line for line in self.log_lines() if "WebView2" in line]
        self.assertEqual(len(failures), 1, self.log_lines())
        self.assertRegex(failures[0], r"^\d{2}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} Corvanta ERP "
                         + re.escape(ARGS.version) + ": the WebView2 Runtime is not installed: "
                         "the download from " + re.escape(self.nowhere.url)
                         + r" failed \(error 0x[0-9A-F]{8}\)$")

        folder = "C:\\users\\" + getpass.getuser() + "\\AppData\\Local\\Programs\\Corvanta ERP"
        entry = self.entry()
        size_kib = sum(os.path.getsize(os.path.join(self.install_dir, name))
                       for name in self.installed_files()) // 1024
        self.assertLessEqual(abs(entry.pop("EstimatedSize") - size_kib), 1)
        self.assertEqual(entry, {
            "DisplayName": "Corvanta ERP",
            "DisplayVersion": ARGS.version,
            "Publisher": "Corvanta",
            "DisplayIcon": folder + "\\corvanta-erp.exe,0",
            "InstallLocation": folder,
            "UninstallString": f'"{folder}\\uninstall.exe"',
            "QuietUninstallString": f'"{folder}\\uninstall.exe" /S _?={folder}',
            "NoModify": 1,
            "NoRepair": 1,
        })
        with open(os.path.join(self.install_dir, "corvanta-erp.exe"), "rb") as program:
            self.assertIn(MARKER + b"NSS\0", program.read())

    def test_2_the_program_the_installer_and_the_uninstaller_carry_verifying_signatures(self):
        signed = [self.installer, *(os.path.join(self.install_dir, name)
                                    for name in ("corvanta-erp.exe", "uninstall.exe"))]
        for path in signed:
            with self.subTest(file=os.path.basename(path)):
                self.assertTrue(self.certificate.verifies(path))
        tampered = os.path.join(self.work, "tampered.exe")
        with open(self.installer, "rb") as original, open(tampered, "wb") as copy:
            data = bytearray(original.read())
            data[len(data) // 2] ^= 0xFF
            copy.write(data)
        self.assertFalse(self.certificate.verifies(tampered))
        other = TestCertificate(self.work, "Someone Else")
        self.assertFalse(other.verifies(self.installer))

    def test_3_the_installed_program_shows_its_window_and_the_missing_runtime_dialog(self):
        program = os.path.join(self.install_dir, "corvanta-erp.exe")
        launched, _, dialog = self.open_program(program)
        self.assertEqual(self.session.probe("window", TITLE)["class"], "SkiffWindow")
        # While it runs, another installation changes nothing and says why.
        before = os.path.getmtime(program)
        self.assertEqual(self.install(self.installer), EXIT_CLIENT_RUNNING)
        self.assertEqual(os.path.getmtime(program), before)
        self.assertRegex(self.log_lines()[-1], r"Corvanta ERP is running: close it")
        self.assertEqual(self.end_with_enter(launched, dialog)[0], FAIL_FAST_STATUS)

    def test_4_silent_uninstall_keeps_the_profile_and_purge_removes_it(self):
        self.make_profile()
        self.assertEqual(self.uninstall_quietly(), 0)
        self.assertFalse(os.path.exists(self.install_dir))
        self.assertFalse(os.path.exists(self.start_menu_shortcut))
        self.assertIsNone(self.entry())
        self.assertEqual(os.listdir(self.profile), ["Cookies"])

        self.assertEqual(self.install(self.installer), EXIT_RUNTIME_MISSING)
        self.assertEqual(self.uninstall_quietly("/PURGE"), 0)
        self.assertFalse(os.path.exists(self.install_dir))
        self.assertIsNone(self.entry())
        self.assertFalse(os.path.exists(self.profile))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ("program", "run-signed", "make-installer", "version", "launch", "probe",
                 "screenshots"):
        parser.add_argument("--" + name, required=True)
    ARGS, rest = parser.parse_known_args()
    program_test.ARGS = argparse.Namespace(program=ARGS.program, launch=ARGS.launch,
                                           probe=ARGS.probe, screenshots=ARGS.screenshots)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
