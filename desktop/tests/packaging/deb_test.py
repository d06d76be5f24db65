#!/usr/bin/env python3
"""The Debian package, built by the packaging script from this build's program: what lintian
and desktop-file-validate say of it, its fields and files, and the packaged program, extracted
from it, starting under Xvfb and showing its window.

Environment (set by CTest): CORVANTA_E2E_PROGRAM (the built program), CORVANTA_MAKE_DEB (the
packaging script), CORVANTA_VERSION_TEXT.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from linux_client import PROGRAM, TITLE, Client, Home  # noqa: E402
from sessions import Display  # noqa: E402

MAKE_DEB = os.environ.get("CORVANTA_MAKE_DEB", "")
VERSION = os.environ.get("CORVANTA_VERSION_TEXT", "")
MARKER = b"__CORVANTA_BUNDLE_TYPE__"


def png_size(path):
    with open(path, "rb") as image:
        return struct.unpack(">II", image.read(24)[16:24])


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.deb = os.path.join(cls.work.name, "corvanta-erp.deb")
        subprocess.run([MAKE_DEB, VERSION, PROGRAM, cls.deb], check=True, timeout=600)
        cls.tree = os.path.join(cls.work.name, "tree")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.tree], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], check=True,
                              capture_output=True, text=True).stdout.strip()

    def test_lintian_finds_no_errors(self):
        result = subprocess.run(["lintian", "--fail-on", "error", "--no-tag-display-limit",
                                 self.deb], capture_output=True, text=True, timeout=600)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotRegex(result.stdout, r"(?m)^E: ")

    def test_the_desktop_entry_validates_and_starts_the_program_with_its_icon(self):
        entry = os.path.join(self.tree, "usr/share/applications/com.corvanta.erp.desktop")
        result = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        with open(entry, encoding="utf-8") as text:
            lines = text.read().splitlines()
        self.assertIn("Exec=corvanta-erp", lines)
        self.assertIn("Icon=corvanta-erp", lines)
        self.assertIn("Name=Corvanta ERP", lines)

    def test_fields_name_the_version_and_the_libraries_the_program_needs(self):
        self.assertEqual(self.field("Package"), "corvanta-erp")
        self.assertEqual(self.field("Version"), VERSION.replace("-", "~", 1))
        self.assertEqual(self.field("Architecture"), "amd64")
        depends = [d.split()[0] for d in self.field("Depends").split(", ")]
        for library in ("libwebkit2gtk-4.1-0", "libgtk-3-0", "libc6"):
            self.assertIn(library, depends)
        # Spell checking needs a dictionary; any language's will do.
        self.assertIn("hunspell-dictionary", self.field("Recommends"))

    def test_the_program_carries_the_deb_marker_and_the_icons_their_sizes(self):
        with open(os.path.join(self.tree, "usr/bin/corvanta-erp"), "rb") as program:
            self.assertIn(MARKER + b"DEB\0", program.read())
        hicolor = os.path.join(self.tree, "usr/share/icons/hicolor")
        sizes = sorted(os.listdir(hicolor), key=lambda size: int(size.split("x")[0]))
        self.assertEqual(sizes, ["32x32", "128x128", "256x256"])
        for size in sizes:
            with self.subTest(size=size):
                icon = os.path.join(hicolor, size, "apps", "corvanta-erp.png")
                self.assertEqual(png_size(icon), tuple(int(n) for n in size.split("x")))
        self.assertTrue(os.path.isfile(os.path.join(self.tree,
                                                    "usr/share/doc/corvanta-erp/copyright")))

    def test_the_program_is_hardened_as_debians_own_programs_are(self):
        program = os.path.join(self.tree, "usr/bin/corvanta-erp")

        def readelf(*options):
            return subprocess.run(["readelf", "-W", *options, program], check=True,
                                  capture_output=True, text=True).stdout

        # Position-independent (PIE), its relocations read-only once all are resolved at start
        # (full RELRO: a GNU_RELRO segment and BIND_NOW).
        self.assertRegex(readelf("-h"), r"Type:\s+DYN \(Position-Independent Executable")
        self.assertRegex(readelf("-l"), r"(?m)^\s+GNU_RELRO\s")
        self.assertRegex(readelf("-d"), r"\(FLAGS_1\)\s+Flags:.*\bNOW\b")
        # The stack protector's check and _FORTIFY_SOURCE's checked functions are called.
        called = set(re.findall(r"\bUND (\w+)", readelf("--dyn-syms")))
        self.assertIn("__stack_chk_fail", called)
        self.assertTrue({name for name in called if re.fullmatch(r"__\w+_chk", name)}, called)

    def test_the_extracted_program_starts_and_shows_its_window(self):
        display = Display(self.work.name)
        self.addCleanup(display.stop)
        home = Home(tempfile.mkdtemp(dir=self.work.name))
        client = Client(display, home, program=os.path.join(self.tree, "usr/bin/corvanta-erp"))
        self.addCleanup(client.stop)
        self.assertEqual(display.title(client.main_window()), TITLE)
        self.assertEqual(client.close(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
