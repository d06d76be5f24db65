#!/usr/bin/env python3
"""The Windows installer under Wine. Each test class builds the installers it needs with the
packaging script and installs them into a fresh Wine prefix of its own (with a virtual display
and a window manager where the program is started), using the Wine helpers of the program's own
tests."""
import argparse
import getpass
import hashlib
import os
import re
import shutil
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import wine_session  # noqa: E402
from loopback_server import LoopbackServer, send  # noqa: E402
from sessions import wait_until  # noqa: E402
from wine_session import (DIALOG_TITLE, FAIL_FAST_STATUS, TITLE, WithSession,  # noqa: E402
                          windows_path)

ARGS = None

UNINSTALL_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\com.corvanta.erp"
RUNTIME_KEY = "Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
MARKER = b"__CORVANTA_BUNDLE_TYPE__"
EXIT_RUNTIME_MISSING = 3
EXIT_CLIENT_RUNNING = 4
EXIT_SHARED_TEMP = 6
EXIT_FOLDER_NOT_EMPTY = 7
BOOTSTRAPPER_PATH = "/MicrosoftEdgeWebview2Setup.exe"
SETUP_TITLE = "Corvanta ERP Setup"
# The caption of the installer's own window (its pages), as NSIS writes it: a space at the end.
SETUP_WINDOW_TITLE = SETUP_TITLE + " "
WS_DISABLED = 0x08000000


def build_installer(output, version, environment=None, defines=()):
    """The installer made by the packaging script, as scripts/package.sh makes it."""
    env = dict(os.environ)
    env.pop("CORVANTA_SIGN_PKCS12", None)
    env.update(environment or {})
    result = subprocess.run([ARGS.make_installer, version, ARGS.program, ARGS.run_signed, output,
                             *("-D" + define for define in defines)],
                            env=env, capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        raise AssertionError(f"make_installer.sh failed:\n{result.stdout}{result.stderr}")
    return output


class BootstrapperServer(LoopbackServer):
    """A local HTTP server standing in for the bootstrapper's address; it counts requests."""

    def __init__(self, body=b""):
        super().__init__(lambda request: send(request, body, headers=[
            ("Content-Type", "application/octet-stream")]))
        self.url = self.base + BOOTSTRAPPER_PATH


class RefusingAddress:
    """An address where nothing answers: the port is taken, but nobody listens on it."""

    def __init__(self):
        self.socket = socket.socket()
        self.socket.bind(("127.0.0.1", 0))
        self.url = f"http://127.0.0.1:{self.socket.getsockname()[1]}{BOOTSTRAPPER_PATH}"


class TestCertificate:
    """A throwaway code-signing certificate and its PKCS#12 file: self-signed, or issued by
    another test certificate (a root), which the PKCS#12 file, and so the signature, carries
    too."""

    def __init__(self, folder, name, organization="Corvanta Test", issuer=None):
        self.pem = os.path.join(folder, name + ".pem")
        self.pkcs12 = os.path.join(folder, name + ".p12")
        self.key = os.path.join(folder, name + ".key")
        self.password = "test-only-" + name
        subject = ["-subj", f"/CN={name}/O={organization}"]
        if issuer is None:
            subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days",
                            "2", *subject, "-addext", "extendedKeyUsage=codeSigning", "-keyout",
                            self.key, "-out", self.pem], check=True, capture_output=True)
        else:
            request = os.path.join(folder, name + ".csr")
            extensions = os.path.join(folder, name + ".ext")
            with open(extensions, "w") as text:
                text.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
                           "extendedKeyUsage=codeSigning\n")
            subprocess.run(["openssl", "req", "-new", "-newkey", "rsa:2048", "-nodes", *subject,
                            "-keyout", self.key, "-out", request], check=True,
                           capture_output=True)
            subprocess.run(["openssl", "x509", "-req", "-in", request, "-CA", issuer.pem,
                            "-CAkey", issuer.key, "-set_serial", "2", "-days", "2", "-extfile",
                            extensions, "-out", self.pem], check=True, capture_output=True)
        chain = ["-certfile", issuer.pem] if issuer else []
        subprocess.run(["openssl", "pkcs12", "-export", "-inkey", self.key, "-in", self.pem,
                        *chain, "-out", self.pkcs12, "-passout", "pass:" + self.password],
                       check=True, capture_output=True)

    def signing_environment(self):
        return {"CORVANTA_SIGN_PKCS12": self.pkcs12, "CORVANTA_SIGN_PASSWORD": self.password,
                "CORVANTA_SIGN_TIMESTAMP_URL": ""}

    def signed_bytes(self, program, folder):
        """A program's bytes, signed with this certificate by the packaging's signing script."""
        copy = os.path.join(folder, "signed-" + os.path.basename(program))
        shutil.copyfile(program, copy)
        subprocess.run([os.path.join(os.path.dirname(ARGS.make_installer), "sign.sh"), copy],
                       env=dict(os.environ, **self.signing_environment()), check=True,
                       capture_output=True)
        with open(copy, "rb") as signed:
            return signed.read()

    def verifies(self, path):
        result = subprocess.run(["osslsigncode", "verify", "-CAfile", self.pem, "-in", path],
                                capture_output=True, text=True)
        return result.returncode == 0


class InstallerSession(WithSession):
    """A fresh prefix; helpers to install, read back and uninstall."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="corvanta-installer-")
        cls.addClassCleanup(shutil.rmtree, cls.work, ignore_errors=True)
        cls.prepare()
        super().setUpClass()
        try:
            cls.drive_c = os.path.join(cls.session.env["WINEPREFIX"], "drive_c")
            home = os.path.join(cls.drive_c, "users", getpass.getuser())
            cls.profile = os.path.join(home, "AppData", "Local", "com.corvanta.erp")
            cls.install_dir = os.path.join(home, "AppData", "Local", "Programs", "Corvanta ERP")
            cls.start_menu_shortcut = os.path.join(home, "AppData", "Roaming", "Microsoft",
                                                   "Windows", "Start Menu", "Programs",
                                                   "Corvanta ERP.lnk")
            cls.desktop_shortcut = os.path.join(home, "Desktop", "Corvanta ERP.lnk")
            temp = cls.session.run("cmd", "/c", "echo", "%TEMP%").stdout.strip()
            cls.log = os.path.join(cls.session.run("winepath", "-u", temp).stdout.strip(),
                                   "corvanta-erp-setup.log")
            cls.prepare_prefix()
        except BaseException:
            cls.session.close()
            raise

    @classmethod
    def prepare(cls):
        """Makes what the class needs before its prefix exists (installers, servers)."""

    @classmethod
    def prepare_prefix(cls):
        """Sets the fresh prefix up."""

    @classmethod
    def installer_path(cls, name):
        return os.path.join(cls.work, f"corvanta-erp_{name}_x64-setup.exe")

    @classmethod
    def serve(cls, body=b""):
        server = BootstrapperServer(body)
        cls.addClassCleanup(server.stop)
        return server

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
        """Runs the entry's quiet uninstall command line as it stands, as a deployment tool does
        (options go before its last argument, which names the folder)."""
        temp_before = self.temp_entries()
        command = self.entry(root)["QuietUninstallString"]
        program_and_switches, folder = command.rsplit(" _?=", 1)
        script = os.path.join(self.work, "uninstall.bat")
        with open(script, "w", encoding="ascii") as batch:
            batch.write(f"@{program_and_switches} {' '.join(options)} _?={folder}\r\n"
                        "@exit /b %errorlevel%\r\n")
        status = self.session.run("cmd", "/c", windows_path(script)).returncode
        # The uninstaller's own file and its folder go right after it has ended, and then the
        # copy that removed them, with the command script that ran it.
        unix_folder = self.session.run("winepath", "-u", folder).stdout.strip()
        deadline = time.monotonic() + 60
        while ((os.path.exists(unix_folder) or self.temp_entries() - temp_before)
               and time.monotonic() < deadline):
            time.sleep(0.1)
        self.assertEqual(self.temp_entries() - temp_before, set())
        return status

    def temp_entries(self):
        """What the temporary folder holds, but the installer's log."""
        temp = os.path.dirname(self.log)
        return set(os.listdir(temp)) - {os.path.basename(self.log)} if os.path.isdir(temp) \
            else set()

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
    def prepare(cls):
        cls.certificate = TestCertificate(cls.work, "Corvanta Test Signing")
        cls.nowhere = RefusingAddress()
        cls.installer = build_installer(
            cls.installer_path(ARGS.version), ARGS.version,
            cls.certificate.signing_environment(),
            ["WEBVIEW2_BOOTSTRAPPER_URL=" + cls.nowhere.url])

    def test_1_installs_silently_for_the_user_and_reports_the_failed_runtime_download(self):
        self.assertEqual(self.install(self.installer), EXIT_RUNTIME_MISSING)
        self.assertEqual(self.installed_files(), ["corvanta-erp.exe", "uninstall.exe"])
        self.assertTrue(os.path.isfile(self.start_menu_shortcut))
        self.assertFalse(os.path.exists(self.desktop_shortcut))
        failures = [line for line in self.log_lines() if "WebView2" in line]
        self.assertEqual(len(failures), 1, self.log_lines())
        self.assertRegex(failures[0], r"^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} Corvanta ERP "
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
        # With its window, the installer asks; Cancel leaves everything as it was.
        asking = wine_session.Launched(self.session, self.installer)
        self.addCleanup(asking.stop)
        question = asking.wait_for_window(SETUP_TITLE)
        texts = [c["text"] for c in self.session.probe("dialog", SETUP_TITLE)["controls"]]
        self.assertIn("Corvanta ERP is running.\r\n\r\nClose it, then choose Retry.", texts)
        self.assertEqual(self.answer(asking, question, "Escape"), EXIT_CLIENT_RUNNING)
        self.assertEqual(os.path.getmtime(program), before)
        self.assertEqual(self.end_with_enter(launched, dialog)[0], FAIL_FAST_STATUS)

    def answer(self, launched, window, key):
        """Types a key into the installer's message box once it has the keyboard focus; the
        installer's exit status."""
        for _ in range(5):
            self.session.x("xdotool", "windowactivate", "--sync", window)
            seen = self.session.probe("dialog", SETUP_TITLE)
            if seen["foreground"] and seen["focus_inside"]:
                self.session.x("xdotool", "key", key)
                try:
                    return launched.finish(timeout=30)[0]
                except subprocess.TimeoutExpired:
                    pass
        raise AssertionError(f"the message box never took the key: {seen}")

    def test_4_silent_uninstall_keeps_the_profile_and_purge_removes_it(self):
        self.make_profile()
        self.assertEqual(self.uninstall_quietly(), 0)
        self.assertFalse(os.path.exists(self.install_dir))
        self.assertFalse(os.path.exists(self.start_menu_shortcut))
        self.assertIsNone(self.entry())
        # The user's data stays: the web view's, and the client's diagnostics log if it ran.
        self.assertEqual(sorted(set(os.listdir(self.profile)) - {"logs"}), ["Cookies"])

        self.assertEqual(self.install(self.installer), EXIT_RUNTIME_MISSING)
        self.assertEqual(self.uninstall_quietly("/PURGE"), 0)
        self.assertFalse(os.path.exists(self.install_dir))
        self.assertIsNone(self.entry())
        self.assertFalse(os.path.exists(self.profile))


class Upgrade(InstallerSession):
    """A WebView2 Runtime registered for the user; the bootstrapper's address is a local server
    that would see any download attempt."""
    display = False

    @classmethod
    def prepare(cls):
        cls.server = cls.serve()
        defines = ["WEBVIEW2_BOOTSTRAPPER_URL=" + cls.server.url]
        cls.older = build_installer(cls.installer_path("0.9.0"), "0.9.0", defines=defines)
        cls.current = build_installer(cls.installer_path(ARGS.version), ARGS.version,
                                      defines=defines)

    @classmethod
    def prepare_prefix(cls):
        # A runtime for the machine: a per-machine install counts no other.
        machine_key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\" + RUNTIME_KEY[len("Software\\"):]
        cls.session.import_registry(f'[{machine_key}]\n"pv"="120.0.2210.91"\n\n')

    def test_installing_over_an_older_version_upgrades_in_place_and_keeps_the_profile(self):
        self.assertEqual(self.install(self.older, "/DESKTOPSHORTCUT"), 0)
        self.assertEqual(self.entry()["DisplayVersion"], "0.9.0")
        self.make_profile()

        self.assertEqual(self.install(self.current), 0)
        entry = self.entry()
        self.assertEqual(entry["DisplayVersion"], ARGS.version)
        self.assertEqual(self.installed_files(), ["corvanta-erp.exe", "uninstall.exe"])
        self.assertTrue(entry["InstallLocation"].endswith("\\Programs\\Corvanta ERP"))
        # The desktop shortcut chosen at the first installation stays.
        self.assertTrue(os.path.isfile(self.desktop_shortcut))
        self.assertEqual(os.listdir(self.profile), ["Cookies"])
        self.assertEqual(self.server.requests, [])
        self.assertEqual(self.log_lines(), [])

        self.assertEqual(self.uninstall_quietly(), 0)
        self.assertFalse(os.path.exists(self.desktop_shortcut))

    def test_all_users_mode_installs_per_machine(self):
        self.assertEqual(self.install(self.current, "/ALLUSERS"), 0)
        folder = "C:\\Program Files\\Corvanta ERP"
        entry = self.entry("HKLM")
        self.assertEqual((entry["InstallLocation"], entry["DisplayVersion"]),
                         (folder, ARGS.version))
        self.assertIsNone(self.entry("HKCU"))
        self.assertTrue(os.path.isfile(os.path.join(self.drive_c, "Program Files", "Corvanta ERP",
                                                    "corvanta-erp.exe")))
        self.assertTrue(os.path.isfile(os.path.join(
            self.drive_c, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
            "Corvanta ERP.lnk")))
        self.assertEqual(self.uninstall_quietly(root="HKLM"), 0)
        self.assertIsNone(self.entry("HKLM"))
        self.assertFalse(os.path.exists(os.path.join(self.drive_c, "Program Files",
                                                     "Corvanta ERP")))
        self.assertEqual(self.server.requests, [])


    def test_a_per_machine_install_takes_from_other_users_the_right_to_write_in_its_folder(self):
        # A folder where every user may write, as one under C:\ is by inheritance.
        folder = os.path.join(self.drive_c, "Apps", "Corvanta")
        os.makedirs(folder)
        os.chmod(folder, 0o777)
        self.assertEqual(self.install(self.current, "/ALLUSERS", "/D=C:\\Apps\\Corvanta"), 0)
        self.assertEqual(self.entry("HKLM")["InstallLocation"], "C:\\Apps\\Corvanta")
        # Wine keeps a folder's permissions only as its Unix mode, where the others' bits are
        # what every user may do.
        self.assertEqual(os.stat(folder).st_mode & 0o002, 0)
        self.assertEqual(self.uninstall_quietly(root="HKLM"), 0)
        self.assertIsNone(self.entry("HKLM"))


class UpdateLaunch(InstallerSession):
    """The installer as the client starts it when it ends for an update (the update launch probe
    stands in for the client); no WebView2 Runtime and no network, so that a started client
    shows its missing-runtime dialog."""

    @classmethod
    def prepare(cls):
        cls.nowhere = RefusingAddress()
        defines = ["WEBVIEW2_BOOTSTRAPPER_URL=" + cls.nowhere.url]
        cls.older = build_installer(cls.installer_path("0.9.0"), "0.9.0", defines=defines)
        cls.current = build_installer(cls.installer_path(ARGS.version), ARGS.version,
                                      defines=defines)
        # The same, waiting only two seconds for the client's end.
        cls.impatient = build_installer(cls.installer_path("impatient"), ARGS.version,
                                        defines=[*defines, "CLIENT_END_WAIT_MS=2000"])

    def setUp(self):
        self.assertEqual(self.install(self.older), EXIT_RUNTIME_MISSING)
        self.assertEqual(self.entry()["DisplayVersion"], "0.9.0")

    def start_client(self, installer, relaunch, stay=False):
        """The probe, started as a client that starts the installer as it ends; with `stay`, it
        ends only once its standard input is closed. The programs it starts get its standard
        handles: its output goes to files, whose end nobody waits for."""
        self.client_errors = os.path.join(self.work, "update_launch_probe.txt")
        with open(self.client_errors, "w") as errors:
            client = subprocess.Popen(
                [self.session.wine, windows_path(ARGS.update_launch), windows_path(installer),
                 "relaunch" if relaunch else "norelaunch", *(["stay"] if stay else [])],
                env=self.session.env, stdin=subprocess.PIPE if stay else subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=errors)
        self.addCleanup(self.stop_client, client)
        return client

    def end_client(self, client):
        if client.stdin:
            client.stdin.close()
        status = client.wait(timeout=120)
        with open(self.client_errors) as errors:
            self.assertEqual(status, 0, errors.read())

    def stop_client(self, client):
        """Ends the probe if a failed test left it running."""
        if client.stdin:
            client.stdin.close()
        if client.poll() is None:
            client.kill()
            client.wait()

    def install_unheard(self, installer, *options):
        """Runs the installer silently with its output going nowhere, so that a program it
        starts does not hold up the wait for its end; its exit status."""
        return subprocess.run([self.session.wine, windows_path(installer), "/S", *options],
                              env=self.session.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=300).returncode

    def running(self):
        """The file names of the programs running in the prefix, as Windows lists them."""
        listed = subprocess.run([self.session.wine, "wmic", "process", "get", "name"],
                                env=self.session.env, capture_output=True, timeout=120)
        return {line.strip().lower() for line in listed.stdout.decode("utf-16").splitlines()[1:]
                if line.strip()}

    def wait_for_installer_end(self, installer):
        name = os.path.basename(installer).lower()
        wait_until(lambda: name not in self.running(), "the end of " + name)

    def new_plugin_folders_with_system(self, before):
        """The plug-in folders that appeared in the temporary folder since `before` and hold the
        System plug-in, which the installer unpacks to wait for the client."""
        temp = os.path.dirname(self.log)
        return {name for name in self.temp_entries() - before
                if re.fullmatch(r"ns\w+\.tmp", name)
                and os.path.isfile(os.path.join(temp, name, "System.dll"))}

    def stop_started_client(self):
        self.session.run("taskkill", "/f", "/im", "corvanta-erp.exe")
        wait_until(lambda: self.session.probe_if_there("window", TITLE) is None,
                   "the started client's end")

    def test_1_an_update_replaces_the_version_in_place_and_starts_the_client_again(self):
        self.end_client(self.start_client(self.current, relaunch=True))
        self.addCleanup(self.stop_started_client)
        window = wait_until(lambda: self.session.probe_if_there("window", TITLE),
                            "the client started again")
        self.assertEqual(window["class"], "SkiffWindow")
        # Started once the update was in place.
        entry = self.entry()
        self.assertEqual(entry["DisplayVersion"], ARGS.version)
        self.assertTrue(entry["InstallLocation"].endswith("\\Programs\\Corvanta ERP"))
        self.assertIsNone(self.entry("HKLM"))
        wait_until(lambda: self.session.probe_if_there("dialog", DIALOG_TITLE),
                   "the started client's missing-runtime dialog")

    def test_2_an_update_waits_for_the_client_to_end_and_without_relaunch_starts_nothing(self):
        temp_before = self.temp_entries()
        client = self.start_client(self.current, relaunch=False, stay=True)
        wait_until(lambda: self.new_plugin_folders_with_system(temp_before),
                   "the installer waiting for the client")
        self.assertIn(os.path.basename(self.current).lower(), self.running())
        self.assertEqual(self.entry()["DisplayVersion"], "0.9.0")
        self.end_client(client)
        wait_until(lambda: self.entry()["DisplayVersion"] == ARGS.version, "the update")
        self.wait_for_installer_end(self.current)
        self.assertNotIn("corvanta-erp.exe", self.running())
        self.assertEqual(self.installed_files(), ["corvanta-erp.exe", "uninstall.exe"])

        # Per machine the installer has the administrator's rights: /RELAUNCH starts nothing.
        self.assertEqual(self.install_unheard(self.current, "/ALLUSERS", "/RELAUNCH"),
                         EXIT_RUNTIME_MISSING)
        self.assertNotIn("corvanta-erp.exe", self.running())
        self.assertEqual(self.uninstall_quietly(root="HKLM"), 0)

    def test_3_a_client_that_does_not_end_in_time_is_neither_replaced_nor_started_again(self):
        # The uninstaller is written anew by every install.
        uninstaller = os.path.join(self.install_dir, "uninstall.exe")
        before = os.stat(uninstaller).st_mtime_ns
        client = self.start_client(self.impatient, relaunch=True, stay=True)
        wait_until(lambda: self.log_lines() and self.log_lines()[-1].endswith(
            ": Corvanta ERP did not end: the update is not installed"), "the installer giving up")
        self.wait_for_installer_end(self.impatient)
        self.assertEqual(self.entry()["DisplayVersion"], "0.9.0")
        self.assertEqual(os.stat(uninstaller).st_mtime_ns, before)
        self.assertNotIn("corvanta-erp.exe", self.running())
        self.end_client(client)


class MachineInstall(InstallerSession):
    """What an administrator's or a deployment tool's run must not hand to other users: a WebView2
    Runtime registered for the machine, the bootstrapper's address a local server that would see
    any download attempt."""

    @classmethod
    def prepare(cls):
        cls.server = cls.serve()
        cls.installer = build_installer(cls.installer_path(ARGS.version), ARGS.version,
                                        defines=["WEBVIEW2_BOOTSTRAPPER_URL=" + cls.server.url])

    @classmethod
    def prepare_prefix(cls):
        machine_key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\" + RUNTIME_KEY[len("Software\\"):]
        cls.session.import_registry(f'[{machine_key}]\n"pv"="120.0.2210.91"\n\n')
        cls.windows_temp = os.path.join(cls.drive_c, "windows", "temp")

    def run_with(self, variables, program, *options):
        """Runs a program with environment variables set as a service's process has them; its
        exit status."""
        script = os.path.join(self.work, "with-environment.bat")
        with open(script, "w", encoding="ascii") as batch:
            batch.writelines(f'@set "{name}={value}"\r\n' for name, value in variables.items())
            batch.write(f'@"{program}" {" ".join(options)}\r\n@exit /b %errorlevel%\r\n')
        return self.session.run("cmd", "/c", windows_path(script)).returncode

    def plugin_folders(self, temp):
        """The folders NSIS unpacks its plug-ins into, in a temporary folder."""
        return {name for name in os.listdir(temp) if re.fullmatch(r"ns\w+\.tmp", name)} \
            if os.path.isdir(temp) else set()

    def test_as_system_or_with_the_systems_temp_folder_nothing_runs_and_the_msi_is_named(self):
        system_profile = {"USERPROFILE": "C:\\windows\\system32\\config\\systemprofile"}
        system_temp = {"TEMP": "C:\\windows\\temp", "TMP": "C:\\windows\\temp"}
        user_temp = os.path.dirname(self.log)
        cases = [
            # (the environment, the installer's options, the temporary folder it would use)
            (system_profile, ("/ALLUSERS",), user_temp),
            (system_profile, (), user_temp),
            (system_temp, ("/ALLUSERS",), self.windows_temp),
            (system_temp, (), self.windows_temp),
        ]
        for variables, options, temp in cases:
            with self.subTest(variables=variables, options=options):
                log = os.path.join(temp, "corvanta-erp-setup.log")
                plugin_folders = self.plugin_folders(temp)
                self.assertEqual(self.run_with(variables, windows_path(self.installer), "/S",
                                               *options), EXIT_SHARED_TEMP)
                self.assertIsNone(self.entry("HKLM"))
                self.assertIsNone(self.entry("HKCU"))
                self.assertEqual(self.installed_files(), [])
                self.assertFalse(os.path.exists(os.path.join(self.drive_c, "Program Files",
                                                             "Corvanta ERP")))
                self.assertEqual(self.plugin_folders(temp), plugin_folders)
                with open(log, encoding="latin-1") as text:
                    self.assertEqual(text.read().splitlines()[-1], (
                        f"Corvanta ERP {ARGS.version}: this setup does not run as SYSTEM or "
                        "with C:\\windows\\Temp as its temporary folder; deployment tools "
                        f"install corvanta-erp_{ARGS.version}_x64.msi"))
        self.assertEqual(self.server.requests, [])

        # The uninstaller of a per-machine installation alike; run otherwise, it removes it.
        self.assertEqual(self.install(self.installer, "/ALLUSERS"), 0)
        command = self.entry("HKLM")["QuietUninstallString"]
        program, folder = re.fullmatch(r'"(.*)" /S _\?=(.*)', command).groups()
        for variables in (system_profile, system_temp):
            with self.subTest(uninstalling_with=variables):
                self.assertEqual(self.run_with(variables, program, "/S", "_?=" + folder),
                                 EXIT_SHARED_TEMP)
                self.assertEqual(self.entry("HKLM")["InstallLocation"], folder)
        self.assertEqual(self.uninstall_quietly(root="HKLM"), 0)
        self.assertIsNone(self.entry("HKLM"))

    def test_a_per_machine_folder_holding_files_of_others_is_refused_and_left_as_it_is(self):
        planted = os.path.join(self.drive_c, "Shared", "Corvanta")
        os.makedirs(os.path.join(planted, "webview2-setup"))
        for name in ("webview2-setup\\MicrosoftEdgeWebview2Setup.exe", "version.dll"):
            with open(os.path.join(planted, *name.split("\\")), "w") as data:
                data.write("another user's file")
        before = sorted(os.listdir(planted))
        self.assertEqual(self.install(self.installer, "/ALLUSERS", "/D=C:\\Shared\\Corvanta"),
                         EXIT_FOLDER_NOT_EMPTY)
        self.assertRegex(self.log_lines()[-1], re.escape(
            ": C:\\Shared\\Corvanta is not empty and holds no earlier installation for all "
            "users (") + r"[^)]+\)$")
        self.assertEqual(sorted(os.listdir(planted)), before)
        self.assertIsNone(self.entry("HKLM"))

        # An empty folder is taken, and an installation there is upgraded in place.
        self.assertEqual(self.install(self.installer, "/ALLUSERS", "/D=C:\\Apps\\Corvanta"), 0)
        self.assertEqual(self.install(self.installer, "/ALLUSERS", "/D=C:\\Apps\\Corvanta"), 0)
        self.assertEqual(sorted(os.listdir(os.path.join(self.drive_c, "Apps", "Corvanta"))),
                         ["corvanta-erp.exe", "uninstall.exe"])
        self.assertEqual(self.uninstall_quietly(root="HKLM"), 0)
        self.assertIsNone(self.entry("HKLM"))

    def finish_page(self, window):
        """Goes through the installer's pages with Enter (Next, Install); the finish page's
        controls. A key is typed again when its page stays a while (lost on the way)."""
        deadline = time.monotonic() + 120
        pressed_on, polls = None, 0
        while time.monotonic() < deadline:
            seen = self.session.probe("dialog", SETUP_WINDOW_TITLE)
            texts = [control["text"] for control in seen["controls"] if control["visible"]]
            if "Completing Corvanta ERP Setup" in texts:
                return seen["controls"]
            polls += 1
            if texts == pressed_on and polls < 50:
                continue
            if not (seen["foreground"] and seen["focus_inside"]):
                self.session.x("xdotool", "windowactivate", "--sync", window)
            elif any(control["text"] in ("&Next >", "&Install") and control["visible"]
                     and not control["style"] & WS_DISABLED for control in seen["controls"]):
                # Only there: on the page that installs, Next stays disabled until the finish
                # page follows by itself, which a key typed then would close.
                self.session.x("xdotool", "key", "Return")
                pressed_on, polls = texts, 0
        raise AssertionError(f"no finish page: {seen}")

    def test_per_machine_the_finish_page_does_not_offer_to_start_the_client(self):
        launched = wine_session.Launched(self.session, self.installer, "/ALLUSERS")
        self.addCleanup(launched.stop)
        window = launched.wait_for_window(SETUP_WINDOW_TITLE)
        controls = self.finish_page(window)
        offers = [control for control in controls
                  if control["text"].replace("&", "") == "Run Corvanta ERP" and control["visible"]]
        self.assertEqual(offers, [])
        self.session.x("xdotool", "windowactivate", "--sync", window, "key", "Return")
        self.assertEqual(launched.finish(timeout=60)[0], 0)
        self.assertIsNone(self.session.probe_if_there("window", TITLE))
        self.assertEqual(self.uninstall_quietly(root="HKLM"), 0)


class RuntimeRule(InstallerSession):
    """Which registrations count as an installed WebView2 Runtime: the program's own rule. The
    bootstrapper's address is a local server; a request to it is a download attempt."""
    display = False

    @classmethod
    def prepare(cls):
        cls.server = cls.serve()
        cls.installer = build_installer(cls.installer_path(ARGS.version), ARGS.version,
                                        defines=["WEBVIEW2_BOOTSTRAPPER_URL=" + cls.server.url])

    def test_a_registered_runtime_is_a_version_other_than_none_and_0_0_0_0(self):
        machine_32 = "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\" + RUNTIME_KEY[len("Software\\"):]
        machine_64 = "HKEY_LOCAL_MACHINE\\SOFTWARE\\" + RUNTIME_KEY[len("Software\\"):]
        user = "HKEY_CURRENT_USER\\" + RUNTIME_KEY
        cases = [
            # (where "pv" is, its value, the installer's options, whether it downloads the
            # runtime)
            (machine_32, "120.0.2210.91", (), False),
            (machine_64, "120.0.2210.91", (), False),
            (user, "120.0.2210.91", (), False),
            (machine_32, "0.0.0.0", (), True),
            (user, "0.0.0.0", (), True),
            (user, "", (), True),
            (None, None, (), True),
            # Per machine, the administrator's own per-user runtime serves no other user.
            (machine_64, "120.0.2210.91", ("/ALLUSERS",), False),
            (user, "120.0.2210.91", ("/ALLUSERS",), True),
        ]
        for key, version, options, downloads in cases:
            with self.subTest(key=key, version=version, options=options):
                self.session.import_registry("".join(f"[-{k}]\n\n"
                                                     for k in (machine_32, machine_64, user)))
                if key:
                    self.session.import_registry(f'[{key}]\n"pv"="{version}"\n\n')
                requests_before = len(self.server.requests)
                expected_status = EXIT_RUNTIME_MISSING if downloads else 0
                self.assertEqual(self.install(self.installer, *options), expected_status)
                self.assertEqual(len(self.server.requests) - requests_before, int(downloads))


class RuntimeDownload(InstallerSession):
    """No WebView2 Runtime; the bootstrapper's address serves a program signed in Microsoft's
    name, but with a certificate that no trusted root vouches for."""
    display = False

    @classmethod
    def prepare(cls):
        impostor = TestCertificate(cls.work, "Microsoft Corporation")
        cls.server = cls.serve(impostor.signed_bytes(ARGS.run_signed, cls.work))
        cls.installer = build_installer(cls.installer_path(ARGS.version), ARGS.version,
                                        defines=["WEBVIEW2_BOOTSTRAPPER_URL=" + cls.server.url])

    def test_a_bootstrapper_without_microsofts_signature_is_not_run(self):
        self.assertEqual(self.install(self.installer), EXIT_RUNTIME_MISSING)
        self.assertEqual(self.server.requests, [BOOTSTRAPPER_PATH])
        self.assertEqual(self.installed_files(), ["corvanta-erp.exe", "uninstall.exe"])
        failures = [line for line in self.log_lines() if "WebView2" in line]
        self.assertEqual(len(failures), 1, self.log_lines())
        self.assertRegex(failures[0], r": the WebView2 Runtime is not installed: its installer "
                         r"was not run or failed \(refused: the signature does not verify "
                         r"\(0x[0-9A-F]{8}\)\)$")


def trusted_root_entries(pem):
    """Registry entries that make the machine trust a certificate as a root: the Root store's
    entry holds the certificate as a serialized property (id 32, the encoded certificate)."""
    with open(pem) as text:
        der = ssl.PEM_cert_to_DER_cert(text.read())
    blob = struct.pack("<III", 32, 1, len(der)) + der
    thumbprint = hashlib.sha1(der).hexdigest().upper()
    return (f"[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\"
            f"{thumbprint}]\n\"Blob\"=hex:{','.join('%02x' % b for b in blob)}\n\n")


class TrustedBootstrapper(InstallerSession):
    """No WebView2 Runtime; the bootstrapper's address serves files signed with a test
    certificate that this prefix trusts as a root: the stand-in, which describes itself as the
    bootstrapper does, or, at another address, the client's own program, which does not. At a
    third address, the stand-in signed in Microsoft's name by a trusted test root named like
    Microsoft's own."""
    display = False
    publisher = "Corvanta Test Runtime"

    @classmethod
    def prepare(cls):
        cls.certificate = TestCertificate(cls.work, cls.publisher)
        cls.server = cls.serve(cls.certificate.signed_bytes(ARGS.bootstrapper_standin, cls.work))
        cls.other_program_server = cls.serve(cls.certificate.signed_bytes(ARGS.program, cls.work))
        address = "WEBVIEW2_BOOTSTRAPPER_URL=" + cls.server.url
        test_publisher = "WEBVIEW2_PUBLISHER=" + cls.publisher
        cls.expecting_microsoft = build_installer(cls.installer_path("microsoft"), ARGS.version,
                                                  defines=[address])
        cls.expecting_test_publisher = build_installer(
            cls.installer_path("test-publisher"), ARGS.version, defines=[address, test_publisher])
        cls.fetching_another_program = build_installer(
            cls.installer_path("another-program"), ARGS.version,
            defines=["WEBVIEW2_BOOTSTRAPPER_URL=" + cls.other_program_server.url, test_publisher])
        cls.lookalike_root = TestCertificate(cls.work, "Microsoft Root Certificate Authority 2011",
                                             organization="Microsoft Corporation")
        lookalike = TestCertificate(cls.work, "Microsoft Corporation",
                                    organization="Microsoft Corporation",
                                    issuer=cls.lookalike_root)
        cls.lookalike_server = cls.serve(lookalike.signed_bytes(ARGS.bootstrapper_standin,
                                                                cls.work))
        cls.fetching_the_lookalike = build_installer(
            cls.installer_path("lookalike"), ARGS.version,
            defines=["WEBVIEW2_BOOTSTRAPPER_URL=" + cls.lookalike_server.url])

    @classmethod
    def prepare_prefix(cls):
        cls.session.import_registry(trusted_root_entries(cls.certificate.pem)
                                    + trusted_root_entries(cls.lookalike_root.pem))

    def runtime_values(self):
        result = self.session.run("reg", "query", f"HKCU\\{RUNTIME_KEY}")
        return dict(re.findall(r"^ {4}(\S+) {4}REG_SZ {4}(.*?)\r?$", result.stdout, re.M))

    def test_1_a_trusted_bootstrapper_of_another_publisher_is_not_run(self):
        self.assertEqual(self.install(self.expecting_microsoft), EXIT_RUNTIME_MISSING)
        self.assertEqual(self.server.requests, [BOOTSTRAPPER_PATH])
        self.assertRegex(self.log_lines()[-1], re.escape(
            ': the WebView2 Runtime is not installed: its installer was not run or failed '
            f'(refused: signed by "{self.publisher}", not by "Microsoft Corporation")') + "$")
        self.assertEqual(self.runtime_values(), {})

    def test_2_another_program_of_the_trusted_publisher_is_not_run(self):
        self.assertEqual(self.install(self.fetching_another_program), EXIT_RUNTIME_MISSING)
        self.assertEqual(self.other_program_server.requests, [BOOTSTRAPPER_PATH])
        self.assertRegex(self.log_lines()[-1], re.escape(
            ': the WebView2 Runtime is not installed: its installer was not run or failed '
            '(refused: the file describes itself as "Corvanta ERP", not as '
            '"Microsoft Edge WebView2 Update Setup")') + "$")
        self.assertEqual(self.runtime_values(), {})

    def test_3_a_bootstrapper_in_microsofts_name_under_another_trusted_root_is_not_run(self):
        self.assertEqual(self.install(self.fetching_the_lookalike), EXIT_RUNTIME_MISSING)
        self.assertEqual(self.lookalike_server.requests, [BOOTSTRAPPER_PATH])
        self.assertRegex(self.log_lines()[-1], re.escape(
            ': the WebView2 Runtime is not installed: its installer was not run or failed '
            '(refused: signed in the name "Microsoft Corporation" under a root that is not '
            "Microsoft's (0x800B0109))") + "$")  # CERT_E_UNTRUSTEDROOT
        self.assertEqual(self.runtime_values(), {})

    def test_4_the_publishers_bootstrapper_runs_silently_and_registers_the_runtime(self):
        lines_before = len(self.log_lines())
        self.assertEqual(self.install(self.expecting_test_publisher), 0)
        self.assertEqual(len(self.server.requests), 2)
        values = self.runtime_values()
        self.assertEqual(values["pv"], "120.0.2210.91")
        self.assertRegex(values["test_command_line"], r" /silent /install$")
        self.assertEqual(len(self.log_lines()), lines_before)

    def test_5_per_machine_the_bootstrapper_runs_in_a_folder_only_administrators_may_write(self):
        # The install folder, whose permissions the installer has just set; the plug-ins folder
        # would be the installing account's temporary folder (C:\Windows\Temp for SYSTEM).
        self.assertEqual(self.install(self.expecting_test_publisher, "/ALLUSERS"),
                         EXIT_RUNTIME_MISSING)
        # The stand-in registers the runtime for the user, which per machine does not count.
        self.assertRegex(self.log_lines()[-1], r"its installer ran but registered no runtime$")
        self.assertEqual(self.runtime_values()["test_program_path"],
                         "C:\\Program Files\\Corvanta ERP\\webview2-setup\\"
                         "MicrosoftEdgeWebview2Setup.exe")
        self.assertEqual(sorted(os.listdir(os.path.join(self.drive_c, "Program Files",
                                                        "Corvanta ERP"))),
                         ["corvanta-erp.exe", "uninstall.exe"])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ("program", "run-signed", "bootstrapper-standin", "make-installer", "version",
                 "launch", "probe", "update-launch", "screenshots"):
        parser.add_argument("--" + name, required=True)
    ARGS, rest = parser.parse_known_args()
    wine_session.configure(ARGS.program, ARGS.launch, ARGS.probe, ARGS.screenshots)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
