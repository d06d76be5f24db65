#!/usr/bin/env python3
"""The apt repository that the packaging script writes: apt, in a configuration of its own with
a root folder of its own, installs the package from it, upgrades to the next version once that
is added, and refuses a repository signed by another key than the one its source names.

Environment (set by CTest): CORVANTA_E2E_PROGRAM (the built program), CORVANTA_MAKE_DEB and
CORVANTA_MAKE_APT_REPOSITORY (the packaging scripts).
"""
import os
import shutil
import subprocess
import tempfile
import unittest

PROGRAM = os.environ.get("CORVANTA_E2E_PROGRAM", "")
MAKE_DEB = os.environ.get("CORVANTA_MAKE_DEB", "")
MAKE_REPOSITORY = os.environ.get("CORVANTA_MAKE_APT_REPOSITORY", "")
KEYRING = "corvanta-erp-archive-keyring.gpg"


def make_key(folder, name):
    """A secret signing key in a file of its own, as a release manager would hand it over."""
    home = os.path.join(folder, name + "-gnupg")
    os.mkdir(home, 0o700)
    gpg = ["gpg", "--homedir", home, "--batch", "--quiet", "--pinentry-mode", "loopback",
           "--passphrase", ""]
    subprocess.run(gpg + ["--quick-generate-key", f"{name} <{name}@example.com>", "ed25519",
                          "sign", "1d"], check=True)
    path = os.path.join(folder, name + ".key")
    with open(path, "wb") as key:
        key.write(subprocess.run(gpg + ["--export-secret-keys"], check=True,
                                 capture_output=True).stdout)
    subprocess.run(["gpgconf", "--homedir", home, "--kill", "all"], check=False)
    return path


class TemporaryApt:
    """apt and dpkg with their state, sources and installed files under one folder; the
    system's package list is copied in, so the package's dependencies count as installed."""

    def __init__(self, folder, repository, keyring):
        self.root = os.path.join(folder, "root")
        for sub in ("etc/apt/sources.list.d", "etc/apt/apt.conf.d", "etc/apt/preferences.d",
                    "var/lib/apt/lists/partial", "var/cache/apt/archives/partial",
                    "var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers",
                    "var/log/apt"):
            os.makedirs(os.path.join(self.root, sub))
        open(os.path.join(self.root, "etc/apt/sources.list"), "w").close()
        open(os.path.join(self.root, "var/lib/dpkg/available"), "w").close()
        shutil.copy("/var/lib/dpkg/status", os.path.join(self.root, "var/lib/dpkg/status"))
        # The entry the README gives users, with the repository's address and keyring here.
        with open(os.path.join(self.root, "etc/apt/sources.list.d/corvanta-erp.sources"),
                  "w") as source:
            source.write(f"Types: deb\nURIs: file:{repository}\nSuites: stable\n"
                         f"Components: main\nSigned-By: {keyring}\n")
        self.config = os.path.join(folder, "apt.conf")
        with open(self.config, "w") as config:
            config.write(f'Dir::State "{self.root}/var/lib/apt";\n'
                         f'Dir::State::status "{self.root}/var/lib/dpkg/status";\n'
                         f'Dir::Cache "{self.root}/var/cache/apt";\n'
                         f'Dir::Etc "{self.root}/etc/apt";\n'
                         f'Dir::Log "{self.root}/var/log/apt";\n'
                         'APT::Architecture "amd64";\n'
                         'APT::Sandbox::User "root";\n'
                         'Acquire::Languages "none";\n'
                         f'DPkg::Options {{ "--root={self.root}"; "--force-not-root"; }};\n')

    def run(self, *arguments):
        return subprocess.run(["apt-get", "-q", "-y", "--no-install-recommends", *arguments],
                              env=dict(os.environ, APT_CONFIG=self.config,
                                       DEBIAN_FRONTEND="noninteractive"),
                              capture_output=True, text=True, timeout=300)

    def installed_version(self):
        result = subprocess.run(["dpkg-query", "--admindir",
                                 os.path.join(self.root, "var/lib/dpkg"), "-W",
                                 "-f=${Status} ${Version}", "corvanta-erp"],
                                capture_output=True, text=True)
        return result.stdout if result.returncode == 0 else None


class AptRepository(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.debs = {}
        for version in ("1.4.0", "1.5.0-rc.1"):
            cls.debs[version] = os.path.join(cls.work.name, f"corvanta-erp_{version}.deb")
            subprocess.run([MAKE_DEB, version, PROGRAM, cls.debs[version]], check=True,
                           timeout=600)
        cls.release_key = make_key(cls.work.name, "release")
        cls.other_key = make_key(cls.work.name, "other")

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def setUp(self):
        self.folder = tempfile.mkdtemp(dir=self.work.name)

    def publish(self, repository, version, key):
        subprocess.run([MAKE_REPOSITORY, repository, self.debs[version]], check=True,
                       env=dict(os.environ, CORVANTA_APT_SIGNING_KEY=key), timeout=300)

    def apt_for(self, repository, keyring):
        return TemporaryApt(self.folder, repository, keyring)

    def assertSucceeded(self, result):
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_install_then_upgrade_to_the_next_version(self):
        repository = os.path.join(self.folder, "repository")
        self.publish(repository, "1.4.0", self.release_key)
        apt = self.apt_for(repository, os.path.join(repository, KEYRING))
        self.assertSucceeded(apt.run("update"))
        self.assertSucceeded(apt.run("install", "corvanta-erp"))
        self.assertEqual(apt.installed_version(), "install ok installed 1.4.0")
        self.assertTrue(os.path.isfile(os.path.join(apt.root, "usr/bin/corvanta-erp")))

        # The next release is added to the published repository; the older one stays in it.
        self.publish(repository, "1.5.0-rc.1", self.release_key)
        self.assertEqual(
            sorted(os.listdir(os.path.join(repository, "pool/main/c/corvanta-erp"))),
            ["corvanta-erp_1.4.0_amd64.deb", "corvanta-erp_1.5.0~rc.1_amd64.deb"])
        self.assertSucceeded(apt.run("update"))
        self.assertSucceeded(apt.run("upgrade"))
        self.assertEqual(apt.installed_version(), "install ok installed 1.5.0~rc.1")

    def test_a_repository_signed_by_another_key_is_refused(self):
        trusted = os.path.join(self.folder, "trusted")
        self.publish(trusted, "1.4.0", self.release_key)
        forged = os.path.join(self.folder, "forged")
        self.publish(forged, "1.5.0-rc.1", self.other_key)
        apt = self.apt_for(forged, os.path.join(trusted, KEYRING))
        update = apt.run("update")
        self.assertNotEqual(update.returncode, 0, update.stdout + update.stderr)
        self.assertIn("NO_PUBKEY", update.stdout + update.stderr)
        self.assertNotEqual(apt.run("install", "corvanta-erp").returncode, 0)
        self.assertIsNone(apt.installed_version())

    def test_an_index_changed_after_signing_is_refused(self):
        repository = os.path.join(self.folder, "repository")
        self.publish(repository, "1.4.0", self.release_key)
        packages = os.path.join(repository, "dists/stable/main/binary-amd64/Packages")
        with open(packages, "a") as index:
            index.write("\n")
        os.remove(packages + ".gz")
        apt = self.apt_for(repository, os.path.join(repository, KEYRING))
        apt.run("update")
        self.assertNotEqual(apt.run("install", "corvanta-erp").returncode, 0)
        self.assertIsNone(apt.installed_version())


if __name__ == "__main__":
    unittest.main()
