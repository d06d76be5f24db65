#!/usr/bin/env python3
"""Fault of the Windows program under Wine: a web view profile folder that cannot be created (a
file stands where the folder belongs) ends in the fatal stop with the file-system error, and
nothing else. The stand-in WebView2 runtime of the tests lets start-up reach the folder."""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None
# Under Wine, Linux sees the low byte of the fail-fast status 0xC0000409.
FATAL_STATUS = 0xC0000409 & 0xFF


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class ProfileFolderFault(unittest.TestCase):
    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="corvanta-profile-fault-")
        self.addCleanup(shutil.rmtree, self.workdir, True)
        self.env = dict(os.environ, WINEPREFIX=os.path.join(self.workdir, "prefix"),
                        WEBVIEW2_BROWSER_EXECUTABLE_FOLDER=windows_path(ARGS.runtime))

    def wine(self, *command):
        return subprocess.run(["xvfb-run", "-a", ARGS.wine_run, *command], env=self.env,
                              capture_output=True, text=True, timeout=300,
                              stdin=subprocess.DEVNULL)

    def test_a_file_in_the_way_of_the_profile_folder_is_a_fatal_stop(self):
        self.wine("cmd", "/c", "exit")  # creates the prefix with the user's folders
        local = [path for path in glob.glob(os.path.join(self.env["WINEPREFIX"], "drive_c", "users",
                                                         "*", "AppData", "Local"))
                 if os.sep + "Public" + os.sep not in path]
        self.assertEqual(len(local), 1, local)
        with open(os.path.join(local[0], "com.corvanta.erp"), "w", encoding="ascii") as blocker:
            blocker.write("not a folder\n")

        result = self.wine(ARGS.program)
        self.assertEqual(result.returncode, FATAL_STATUS, result.stderr)
        # One fatal-stop report, from the main thread, carrying the system's error, and nothing
        # else: no second report, nothing on the standard output.
        report = re.search(r"thread 'main' \(\d+\) stopped at [^\n]+:\n([^\n]+)\nnote: [^\n]+\n",
                           result.stderr)
        self.assertIsNotNone(report, result.stderr)
        self.assertRegex(report.group(1), r"\(os error 183\)$")
        self.assertEqual(result.stderr.count("stopped at"), 1, result.stderr)
        self.assertEqual(result.stdout, "")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--runtime", required=True, help="folder of the stand-in runtime")
    parser.add_argument("--wine-run", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
