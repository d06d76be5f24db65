#!/usr/bin/env python3
"""Faults of the Windows program's folders under Wine: a web view profile folder that cannot be
created (a file stands where the folder belongs) ends in the fatal stop with the file-system
error, and nothing else; a diagnostics log folder that cannot be created leaves the program
running. The stand-in WebView2 runtime of the tests lets start-up reach the folders."""
import argparse
import glob
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
# Under Wine, Linux sees the low byte of the fail-fast status 0xC0000409.
FATAL_STATUS = 0xC0000409 & 0xFF


def read_text(path):
    if not os.path.exists(path):
        return ""
    with open(path, encoding="utf-8", errors="replace") as text:
        return text.read()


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

    def local_app_data(self):
        self.wine("cmd", "/c", "exit")  # creates the prefix with the user's folders
        local = [path for path in glob.glob(os.path.join(self.env["WINEPREFIX"], "drive_c", "users",
                                                         "*", "AppData", "Local"))
                 if os.sep + "Public" + os.sep not in path]
        self.assertEqual(len(local), 1, local)
        return local[0]

    def test_a_file_in_the_way_of_the_profile_folder_is_a_fatal_stop(self):
        with open(os.path.join(self.local_app_data(), "com.corvanta.erp"), "w",
                  encoding="ascii") as blocker:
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


    def test_a_file_in_the_way_of_the_log_folder_leaves_the_program_running(self):
        profile = os.path.join(self.local_app_data(), "com.corvanta.erp")
        os.makedirs(profile)
        with open(os.path.join(profile, "logs"), "w", encoding="ascii") as blocker:
            blocker.write("not a folder\n")
        record = os.path.join(self.workdir, "record.jsonl")
        script = os.path.join(self.workdir, "script.json")
        with open(script, "w", encoding="utf-8") as events:
            json.dump([{"kind": "navigation_completed", "success": True}], events)
        env = dict(self.env, SKIFF_STANDIN_RECORD=windows_path(record),
                   SKIFF_STANDIN_SCRIPT=windows_path(script))
        stderr_path = os.path.join(self.workdir, "stderr.txt")
        with open(stderr_path, "w", encoding="utf-8") as stderr:
            program = subprocess.Popen(["xvfb-run", "-a", ARGS.wine_run, ARGS.program], env=env,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=stderr, start_new_session=True)
        try:
            deadline = time.monotonic() + 300
            while "script_played" not in read_text(record):
                self.assertIsNone(program.poll(), read_text(stderr_path))
                self.assertLess(time.monotonic(), deadline, "the stand-in never played its page")
                time.sleep(0.2)
            self.assertIsNone(program.poll())
        finally:
            os.killpg(program.pid, signal.SIGKILL)
            program.wait()
            subprocess.run(["wineserver", "-k"], env=self.env, timeout=60)
        said = [line for line in read_text(stderr_path).splitlines() if "log" in line]
        self.assertEqual(len(said), 1, said)
        self.assertRegex(said[0], r"^Skiff: no log file \(.+\); the client runs on without one$")
        self.assertFalse(os.path.isdir(os.path.join(profile, "logs")))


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
