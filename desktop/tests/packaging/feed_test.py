#!/usr/bin/env python3
"""The Windows update feed that the packaging script writes beside the installers: what it says
of the installer is what the file is, and an address a client must not fetch from is refused.

    feed_test.py MAKE_FEED
"""
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import unittest

MAKE_FEED = sys.argv.pop(1) if len(sys.argv) > 1 else ""


class Feed(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.addCleanup(self.work.cleanup)
        self.installer = os.path.join(self.work.name, "corvanta-erp_1.2.0_x64-setup.exe")
        self.content = os.urandom(300_000)
        with open(self.installer, "wb") as installer:
            installer.write(self.content)
        self.output = os.path.join(self.work.name, "windows-x64.json")

    def make(self, version="1.2.0", base_url="https://erp.corvanta.com/desktop/releases/",
             notes="Faster start."):
        return subprocess.run([sys.executable, MAKE_FEED, "--version", version, "--installer",
                               self.installer, "--base-url", base_url, "--notes", notes,
                               "--output", self.output], capture_output=True, text=True)

    def test_the_feed_describes_the_installer_beside_it(self):
        notes = 'Saves "drafts".\nÜbersicht: neu.'
        result = self.make(notes=notes)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.output, encoding="utf-8") as text:
            self.assertEqual(json.load(text), {
                "version": "1.2.0",
                "url": "https://erp.corvanta.com/desktop/releases/"
                       "corvanta-erp_1.2.0_x64-setup.exe",
                "size": len(self.content),
                "sha256": hashlib.sha256(self.content).hexdigest(),
                "notes": notes,
            })

    def test_addresses_and_versions_it_refuses(self):
        cases = [
            ("1.2.0", "http://erp.corvanta.com/desktop/releases/"),
            ("1.2.0", "ftp://erp.corvanta.com/releases/"),
            ("1.2.0", "https://user@erp.corvanta.com/releases/"),
            ("1.2.0", "https://erp.corvanta.com/releases/?next="),
            ("1.2.0", "http://127.0.0.1.example.com/"),
            ("1.2", "https://erp.corvanta.com/desktop/releases/"),
            ("v1.2.0", "https://erp.corvanta.com/desktop/releases/"),
        ]
        for version, base_url in cases:
            with self.subTest(version=version, base_url=base_url):
                result = self.make(version=version, base_url=base_url)
                self.assertEqual(result.returncode, 2)
                self.assertIn("make_feed.py: ", result.stderr)
                self.assertFalse(os.path.exists(self.output))

    def test_the_loopback_may_serve_a_test_feed_over_http(self):
        for base_url in ("http://127.0.0.1:8443/releases", "http://localhost/releases/"):
            with self.subTest(base_url=base_url):
                self.assertEqual(self.make(base_url=base_url).returncode, 0)
                with open(self.output, encoding="utf-8") as text:
                    self.assertTrue(json.load(text)["url"].startswith(base_url.rstrip("/") + "/"))


if __name__ == "__main__":
    unittest.main()
