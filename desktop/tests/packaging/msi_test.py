#!/usr/bin/env python3
"""The Windows Installer package (MSI): its tables read back with msitools, its signature with
osslsigncode, and installed, upgraded and removed by Wine's msiexec in a fresh prefix per class
(with a virtual display and a window manager where the installed program is started)."""
import argparse
import getpass
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import uuid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import wine_session  # noqa: E402
from wine_session import FAIL_FAST_STATUS, TITLE, WithSession, windows_path  # noqa: E402
from installer_test import TestCertificate  # noqa: E402

ARGS = None

UPGRADE_CODE = "{5991EDE0-E5C0-490C-BE9A-CB935DB20953}"
UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
RUNTIME_KEY = "SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
MACHINE_32 = "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\" + RUNTIME_KEY[len("SOFTWARE\\"):]
MACHINE_64 = "HKEY_LOCAL_MACHINE\\" + RUNTIME_KEY
USER = "HKEY_CURRENT_USER\\Software\\" + RUNTIME_KEY[len("SOFTWARE\\"):]
MARKER = b"__CORVANTA_BUNDLE_TYPE__"
INSTALL_FAILURE = 1603
SEPARATE_RUNTIME = "WEBVIEW2_DEPLOYED_SEPARATELY=1"


def build_msi(output, version, program=None, environment=None):
    """The package made by the packaging script, as scripts/package.sh makes it."""
    env = dict(os.environ)
    env.pop("CORVANTA_SIGN_PKCS12", None)
    env.update(environment or {})
    result = subprocess.run([ARGS.make_msi, version, program or ARGS.program, output], env=env,
                            capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        raise AssertionError(f"make_msi.sh failed:\n{result.stdout}{result.stderr}")
    return output


def table(package, name):
    """A table's rows as dictionaries of column to text (msiinfo's export: names, types, key,
    then one line per row)."""
    lines = subprocess.run(["msiinfo", "export", package, name], check=True, capture_output=True,
                           text=True).stdout.splitlines()
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def sha256(path):
    with open(path, "rb") as data:
        return hashlib.sha256(data.read()).hexdigest()


class PackageTables(unittest.TestCase):
    """The package as built, without installing it."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="corvanta-msi-")
        cls.addClassCleanup(shutil.rmtree, cls.work, ignore_errors=True)
        cls.package = build_msi(os.path.join(cls.work, "current.msi"), ARGS.version)

    def properties(self, package=None):
        return {row["Property"]: row["Value"] for row in table(package or self.package,
                                                               "Property")}

    def test_installs_per_machine_for_x64(self):
        self.assertEqual(self.properties()["ALLUSERS"], "1")
        summary = subprocess.run(["msiinfo", "suminfo", self.package], check=True,
                                 capture_output=True, text=True).stdout
        self.assertRegex(summary, r"(?m)^Template: x64;1033$")
        self.assertEqual({row["Directory"]: row["DefaultDir"] for row in table(
            self.package, "Directory") if row["Directory"] == "INSTALLDIR"},
            {"INSTALLDIR": "Corvanta ERP"})
        components = table(self.package, "Component")
        self.assertTrue(components)
        for component in components:
            with self.subTest(component=component["Component"]):
                self.assertTrue(int(component["Attributes"]) & 256)  # 64-bit

    def test_a_fixed_upgrade_code_replaces_older_and_equal_versions_and_refuses_newer_ones(self):
        numeric = re.match(r"\d+\.\d+\.\d+", ARGS.version).group(0)
        properties = self.properties()
        self.assertEqual(properties["UpgradeCode"], UPGRADE_CODE)
        self.assertEqual(properties["ProductVersion"], numeric)
        rows = sorted((row["ActionProperty"], row["VersionMin"], row["VersionMax"],
                       int(row["Attributes"])) for row in table(self.package, "Upgrade")
                      if row["UpgradeCode"] == UPGRADE_CODE)
        self.assertEqual(rows, [
            ("WIX_DOWNGRADE_DETECTED", numeric, "", 2),  # only detects
            ("WIX_UPGRADE_DETECTED", "", numeric, 1 | 512),  # maximum included
        ])
        conditions = {row["Condition"]: row["Description"]
                      for row in table(self.package, "LaunchCondition")}
        self.assertEqual(conditions["NOT WIX_DOWNGRADE_DETECTED"],
                         "A newer version of Corvanta ERP is already installed. Uninstall it "
                         "first to install this older version.")
        for detected in ("WIX_DOWNGRADE_DETECTED", "WIX_UPGRADE_DETECTED"):
            self.assertIn(detected, properties["SecureCustomProperties"].split(";"))

    def test_the_product_code_is_one_per_version(self):
        expected = "{" + str(uuid.uuid5(uuid.UUID(UPGRADE_CODE), ARGS.version)).upper() + "}"
        self.assertEqual(self.properties()["ProductCode"], expected)
        other = build_msi(os.path.join(self.work, "other.msi"), ARGS.version + "-rebuild")
        self.assertNotEqual(self.properties(other)["ProductCode"], expected)

    def test_the_entry_has_publisher_icon_and_no_modify_or_repair(self):
        properties = self.properties()
        self.assertEqual(properties["Manufacturer"], "Corvanta")
        self.assertEqual(properties["ProductName"], "Corvanta ERP")
        self.assertEqual((properties["ARPNOMODIFY"], properties["ARPNOREPAIR"]), ("1", "1"))
        self.assertIn(properties["ARPPRODUCTICON"],
                      [row["Name"] for row in table(self.package, "Icon")])
        actions = {row["Action"]: int(row["Sequence"])
                   for row in table(self.package, "InstallExecuteSequence")}
        self.assertLess(actions["CostFinalize"], actions["SetInstallLocation"])
        self.assertLess(actions["SetInstallLocation"], actions["RegisterProduct"])

    def test_writes_only_the_start_menu_shortcut_and_its_registry_value(self):
        shortcuts = [(row["Directory_"], row["Name"], row["Target"])
                     for row in table(self.package, "Shortcut")]
        self.assertEqual(shortcuts, [("ProgramMenuFolder", "Corvanta ERP",
                                      "[INSTALLDIR]corvanta-erp.exe")])
        registry = [(row["Root"], row["Key"], row["Name"], row["Value"])
                    for row in table(self.package, "Registry")]
        self.assertEqual(registry, [("2", "Software\\Corvanta\\Corvanta ERP",
                                     "StartMenuShortcut", "#1")])

    def test_without_a_machine_wide_runtime_the_launch_condition_says_what_to_do(self):
        searches = {(row["Root"], row["Key"], row["Name"], int(row["Type"]) & 16)
                    for row in table(self.package, "RegLocator")}
        self.assertEqual(searches, {("2", RUNTIME_KEY, "pv", 0), ("2", RUNTIME_KEY, "pv", 16)})
        conditions = [row for row in table(self.package, "LaunchCondition")
                      if "WEBVIEW2_DEPLOYED_SEPARATELY" in row["Condition"]]
        self.assertEqual(len(conditions), 1)
        self.assertRegex(conditions[0]["Condition"], r"^Installed OR ")
        self.assertIn("WebView2 Runtime", conditions[0]["Description"])
        self.assertIn(SEPARATE_RUNTIME, conditions[0]["Description"])
        self.assertIn("WEBVIEW2_DEPLOYED_SEPARATELY",
                      self.properties()["SecureCustomProperties"].split(";"))

    def test_the_install_folder_takes_program_files_permissions_wherever_it_is(self):
        (program_component,) = [row["Component_"] for row in table(self.package, "File")
                                if row["FileName"].split("|")[-1] == "corvanta-erp.exe"]
        self.assertEqual([(row["Directory_"], row["Component_"])
                          for row in table(self.package, "CreateFolder")],
                         [("INSTALLDIR", program_component)])
        (lock,) = table(self.package, "MsiLockPermissionsEx")
        self.assertEqual((lock["LockObject"], lock["Table"], lock["Condition"]),
                         ("INSTALLDIR", "CreateFolder", ""))
        # Owned by the administrators; nothing inherited from the folder above; SYSTEM and the
        # administrators may do everything, the users read and run (0x1200a9), nobody else
        # anything.
        sddl = re.fullmatch(r"O:(\w+)D:(\w*)((?:\([^)]*\))+)", lock["SDDLText"])
        self.assertIsNotNone(sddl, lock["SDDLText"])
        owner, flags, entries = sddl.groups()
        self.assertEqual(owner, "BA")
        self.assertIn("P", flags)
        self.assertEqual(sorted(re.findall(r"\(([^)]*)\)", entries)), [
            "A;OICI;0x1200a9;;;BU", "A;OICI;FA;;;BA", "A;OICI;FA;;;SY"])
        # Applied by CreateFolders, which creates the folder before the files come.
        actions = {row["Action"]: int(row["Sequence"])
                   for row in table(self.package, "InstallExecuteSequence")}
        self.assertLess(actions["InstallInitialize"], actions["CreateFolders"])
        self.assertLess(actions["CreateFolders"], actions["InstallFiles"])
        self.assertLess(actions["RemoveFiles"], actions["RemoveFolders"])
        self.assertLess(actions["RemoveFolders"], actions["CreateFolders"])
        # With both tables Windows Installer refuses the package (error 1941).
        tables = subprocess.run(["msiinfo", "tables", self.package], check=True,
                                capture_output=True, text=True).stdout.split()
        self.assertNotIn("LockPermissions", tables)

    def test_the_packed_program_carries_the_msi_marker(self):
        extracted = os.path.join(self.work, "extracted")
        subprocess.run(["msiextract", "-C", extracted, self.package], check=True,
                       capture_output=True)
        programs = [os.path.join(folder, name) for folder, _, names in os.walk(extracted)
                    for name in names]
        self.assertEqual([os.path.basename(path) for path in programs], ["corvanta-erp.exe"])
        with open(programs[0], "rb") as program:
            self.assertIn(MARKER + b"MSI\0", program.read())

    def test_signed_with_its_program_and_a_tampered_copy_fails_verification(self):
        certificate = TestCertificate(self.work, "Corvanta Test Signing")
        signed = build_msi(os.path.join(self.work, "signed.msi"), ARGS.version,
                           environment=certificate.signing_environment())
        self.assertTrue(certificate.verifies(signed))
        self.assertFalse(certificate.verifies(self.package))  # unsigned without a certificate
        extracted = os.path.join(self.work, "signed")
        subprocess.run(["msiextract", "-C", extracted, signed], check=True, capture_output=True)
        (program,) = [os.path.join(folder, name) for folder, _, names in os.walk(extracted)
                      for name in names]
        self.assertTrue(certificate.verifies(program))
        tampered = os.path.join(self.work, "tampered.msi")
        shutil.copyfile(signed, tampered)
        # One byte of the packed program's cabinet changed.
        with open(tampered, "r+b") as data:
            content = data.read()
            at = content.index(b"MSCF") + 4096
            data.seek(at)
            data.write(bytes([content[at] ^ 0xFF]))
        self.assertFalse(certificate.verifies(tampered))


class MsiSession(WithSession):
    """A fresh prefix; msiexec with the full exit status and a log; the machine's entries."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="corvanta-msi-")
        cls.addClassCleanup(shutil.rmtree, cls.work, ignore_errors=True)
        cls.log = os.path.join(cls.work, "msiexec.log")
        cls.prepare()
        super().setUpClass()
        cls.drive_c = os.path.join(cls.session.env["WINEPREFIX"], "drive_c")
        cls.install_dir = os.path.join(cls.drive_c, "Program Files", "Corvanta ERP")
        cls.profile = os.path.join(cls.drive_c, "users", getpass.getuser(), "AppData", "Local",
                                   "com.corvanta.erp")

    @classmethod
    def prepare(cls):
        """Makes the packages the class needs."""

    def msiexec(self, *arguments):
        """Runs msiexec quietly with a verbose log (the last run's); its exit status (which
        Wine's process status would cut to a byte: the batch file prints it)."""
        script = os.path.join(self.work, "msiexec.bat")
        with open(script, "w", encoding="ascii") as batch:
            batch.write(f"@msiexec {' '.join(arguments)} /qn /l*v {windows_path(self.log)}\r\n"
                        "@echo status %errorlevel%\r\n")
        result = self.session.run("cmd", "/c", windows_path(script))
        return int(re.search(r"status (\d+)", result.stdout).group(1))

    def install(self, package, *properties):
        return self.msiexec("/i", windows_path(package), *properties)

    def log_text(self):
        with open(self.log, encoding="utf-8", errors="replace") as log:
            return log.read()

    def entries(self):
        """The uninstall entries of Corvanta ERP: key name to values."""
        result = self.session.run("reg", "query", UNINSTALL_KEY, "/s")
        entries = {}
        for block in re.split(r"\r?\n(?=HKEY_)", result.stdout):
            values = dict(re.findall(r"^ {4}(\S+) {4}REG_\w+ {4}(.*?)\r?$", block, re.M))
            if values.get("DisplayName") == "Corvanta ERP":
                entries[block.split("\n", 1)[0].strip().rsplit("\\", 1)[1]] = values
        return entries

    def program_menu_folder(self):
        """Where the installer put the Start menu's programs, as its log says (Wine resolves it
        in the user's profile even for a per-machine package; Windows in ProgramData)."""
        folder = re.search(r"Property\(S\): ProgramMenuFolder = (.*?)\r?$", self.log_text(),
                           re.M).group(1)
        return self.session.run("winepath", "-u", folder).stdout.strip()

    def registry_key_exists(self, key):
        return self.session.run("reg", "query", key).returncode == 0

    def installed_files(self):
        return sorted(os.listdir(self.install_dir)) if os.path.isdir(self.install_dir) else []

    def assertNothingInstalled(self):
        self.assertFalse(os.path.exists(self.install_dir))
        self.assertEqual(self.entries(), {})
        self.assertFalse(self.registry_key_exists("HKLM\\Software\\Corvanta"))


class QuietInstall(MsiSession):
    """No WebView2 Runtime unless a case registers one."""

    @classmethod
    def prepare(cls):
        cls.package = build_msi(os.path.join(cls.work, "corvanta-erp_x64.msi"), ARGS.version)

    def set_runtime(self, key=None, version=None):
        self.session.import_registry("".join(f"[-{k}]\n\n" for k in (MACHINE_32, MACHINE_64,
                                                                     USER)))
        if key:
            self.session.import_registry(f'[{key}]\n"pv"="{version}"\n\n')

    def test_1_installs_only_where_the_machine_has_the_runtime_or_the_deployment_brings_it(self):
        cases = [
            # (where "pv" is, its value, the properties given, whether it installs)
            (None, None, (), False),
            (USER, "120.0.2210.91", (), False),  # the administrator's own serves nobody else
            (MACHINE_32, "0.0.0.0", (), False),
            (MACHINE_32, "120.0.2210.91", (), True),
            (MACHINE_64, "120.0.2210.91", (), True),
            (None, None, (SEPARATE_RUNTIME,), True),
        ]
        for key, version, properties, installs in cases:
            with self.subTest(key=key, version=version, properties=properties):
                self.set_runtime(key, version)
                status = self.install(self.package, *properties)
                if not installs:
                    self.assertEqual(status, INSTALL_FAILURE)
                    self.assertRegex(self.log_text(), r"LaunchConditions\. Return value 0")
                    self.assertNothingInstalled()
                    continue
                self.assertEqual(status, 0, self.log_text()[-3000:])
                self.assertEqual(self.installed_files(), ["corvanta-erp.exe"])
                self.assertEqual(self.msiexec("/x", windows_path(self.package)), 0)
                self.assertNothingInstalled()
        self.set_runtime()

    def test_2_installs_the_program_its_entry_and_shortcut_and_the_program_starts(self):
        self.assertEqual(self.install(self.package, SEPARATE_RUNTIME), 0)
        self.assertEqual(self.installed_files(), ["corvanta-erp.exe"])
        program = os.path.join(self.install_dir, "corvanta-erp.exe")
        with open(program, "rb") as data:
            self.assertIn(MARKER + b"MSI\0", data.read())
        numeric = re.match(r"\d+\.\d+\.\d+", ARGS.version).group(0)
        (code, entry), = self.entries().items()
        self.assertEqual(code, "{" + str(uuid.uuid5(uuid.UUID(UPGRADE_CODE),
                                                     ARGS.version)).upper() + "}")
        self.assertEqual({name: entry[name] for name in (
            "DisplayVersion", "Publisher", "InstallLocation", "NoModify", "NoRepair",
            "UninstallString")}, {
            "DisplayVersion": numeric, "Publisher": "Corvanta",
            "InstallLocation": "C:\\Program Files\\Corvanta ERP\\", "NoModify": "0x1",
            "NoRepair": "0x1", "UninstallString": f"MsiExec.exe /X{code}"})
        shortcut = os.path.join(self.program_menu_folder(), "Corvanta ERP.lnk")
        self.assertTrue(os.path.isfile(shortcut))

        launched, _, dialog = self.open_program(program)
        self.assertEqual(self.session.probe("window", TITLE)["class"], "SkiffWindow")
        self.assertEqual(self.end_with_enter(launched, dialog)[0], FAIL_FAST_STATUS)

    def test_3_uninstall_removes_what_it_wrote_and_keeps_the_users_profile(self):
        shortcut = os.path.join(self.program_menu_folder(), "Corvanta ERP.lnk")
        os.makedirs(self.profile, exist_ok=True)
        with open(os.path.join(self.profile, "Cookies"), "w") as cookies:
            cookies.write("the user's log-in")
        self.assertEqual(self.msiexec("/x", windows_path(self.package)), 0)
        self.assertNothingInstalled()
        self.assertFalse(os.path.exists(shortcut))
        self.assertIn("Cookies", os.listdir(self.profile))

    def test_4_a_folder_outside_program_files_is_created_with_its_permissions(self):
        # A folder under C:\\, where by inheritance every user may write. Wine's msiexec runs
        # CreateFolders but sets no permissions (the folder's mode stays as it was), and removes
        # a package's files from the default folder, not from the one installed into: the
        # permissions and that removal only Windows shows.
        folder = os.path.join(self.drive_c, "Corvanta")
        os.makedirs(folder)
        os.chmod(folder, 0o777)
        self.assertEqual(self.install(self.package, SEPARATE_RUNTIME, "INSTALLDIR=C:\\Corvanta\\"),
                         0, self.log_text()[-3000:])
        self.assertRegex(self.log_text(), r"Action ended [\d:]+: CreateFolders\. Return value 1\.")
        self.assertEqual(sorted(os.listdir(folder)), ["corvanta-erp.exe"])
        (entry,) = self.entries().values()
        self.assertEqual(entry["InstallLocation"], "C:\\Corvanta\\")
        self.assertEqual(self.msiexec("/x", windows_path(self.package)), 0)
        self.assertEqual(self.entries(), {})


class Upgrade(MsiSession):
    """A WebView2 Runtime registered for the machine."""
    display = False

    @classmethod
    def prepare(cls):
        # The older build's program differs from the current one in its last bytes.
        older_program = os.path.join(cls.work, "older", "corvanta-erp.exe")
        os.makedirs(os.path.dirname(older_program))
        shutil.copyfile(ARGS.program, older_program)
        with open(older_program, "ab") as data:
            data.write(b"the older build")
        cls.older = build_msi(os.path.join(cls.work, "older.msi"), "0.9.0", older_program)
        cls.current = build_msi(os.path.join(cls.work, "current.msi"), ARGS.version)
        extracted = os.path.join(cls.work, "extracted")
        subprocess.run(["msiextract", "-C", extracted, cls.current], check=True,
                       capture_output=True)
        cls.current_program = next(os.path.join(folder, name)
                                   for folder, _, names in os.walk(extracted) for name in names)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.session.import_registry(f'[{MACHINE_32}]\n"pv"="120.0.2210.91"\n\n')

    def installed_program_hash(self):
        return sha256(os.path.join(self.install_dir, "corvanta-erp.exe"))

    def test_upgrade_in_place_refused_downgrade_and_removal_by_the_entrys_command(self):
        self.assertEqual(self.install(self.older), 0, self.log_text()[-3000:])
        self.assertEqual([entry["DisplayVersion"] for entry in self.entries().values()],
                         ["0.9.0"])
        self.assertNotEqual(self.installed_program_hash(), sha256(self.current_program))

        self.assertEqual(self.install(self.current), 0, self.log_text()[-3000:])
        numeric = re.match(r"\d+\.\d+\.\d+", ARGS.version).group(0)
        entries = self.entries()
        self.assertEqual([entry["DisplayVersion"] for entry in entries.values()], [numeric])
        self.assertEqual(self.installed_files(), ["corvanta-erp.exe"])
        self.assertEqual(self.installed_program_hash(), sha256(self.current_program))

        self.assertEqual(self.install(self.older), INSTALL_FAILURE)
        self.assertRegex(self.log_text(), r"WIX_DOWNGRADE_DETECTED = \{")
        self.assertEqual(self.entries(), entries)
        self.assertEqual(self.installed_program_hash(), sha256(self.current_program))

        # As a deployment tool removes it: the entry's own command, quietly.
        (entry,) = entries.values()
        self.assertEqual(self.msiexec(*entry["UninstallString"].split(" ")[1:]), 0)
        self.assertNothingInstalled()


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ("program", "make-msi", "version", "launch", "probe", "screenshots"):
        parser.add_argument("--" + name, required=True)
    ARGS, rest = parser.parse_known_args()
    wine_session.configure(ARGS.program, ARGS.launch, ARGS.probe, ARGS.screenshots)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
