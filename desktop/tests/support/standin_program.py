"""The Windows program under Wine with the stand-in WebView2 runtime beside it, for the tests and
benchmarks that run it: where the program, the stand-in and the Wine runner are, the
environment that points the program at the stand-in and its record, the record's entries, the
program's diagnostics log in the prefix and its main window.

Environment (set by CTest): SKIFF_PROGRAM, SKIFF_STANDIN_RUNTIME (the runtime folder),
SKIFF_WINE_RUN (the Wine runner script), WINEPREFIX.
"""
import glob
import json
import os
import re
import subprocess

import sessions
from wine_session import windows_path

PROGRAM = os.environ.get("SKIFF_PROGRAM", "")
STANDIN = os.environ.get("SKIFF_STANDIN_RUNTIME", "")
WINE_RUN = os.environ.get("SKIFF_WINE_RUN", "")
PATIENCE = 120
# The ERP address compiled into the Windows build, which its main window shows.
ERP = "https://erp.corvanta.com"


def wait_until(condition, what):
    return sessions.wait_until(condition, what, patience=PATIENCE, interval=0.1)


def log_file():
    """The diagnostics log in the prefix's user profile, once the prefix exists."""
    local = [path for path in glob.glob(os.path.join(os.environ["WINEPREFIX"], "drive_c", "users",
                                                     "*", "AppData", "Local"))
             if os.sep + "Public" + os.sep not in path]
    return os.path.join(local[0], "com.corvanta.erp", "logs", "corvanta-erp.log") if local else None


def log_size():
    path = log_file()
    return os.path.getsize(path) if path and os.path.exists(path) else 0


def read_record(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as lines:
        return [json.loads(line) for line in lines if line.strip()]


def find_entry(path, **fields):
    for entry in read_record(path):
        if all(entry.get(k) == v for k, v in fields.items()):
            return entry
    return None


def find_main_window(env):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Corvanta ERP"],
                           env=env, capture_output=True, text=True)
    ids = found.stdout.split()
    return int(ids[0]) if ids else None


def windows_titled(env, title):
    """The visible windows whose title is `title`, exactly."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                            "^%s$" % re.escape(title)], env=env, capture_output=True, text=True)
    return [int(w) for w in found.stdout.split()]


def program_environment(env, record_path, standin=None, **more):
    """`env` with the program pointed at the stand-in runtime (by default the build's) and the
    stand-in at its record; `more` adds to it."""
    return dict(env, WEBVIEW2_BROWSER_EXECUTABLE_FOLDER=windows_path(standin or STANDIN),
                SKIFF_STANDIN_RECORD=windows_path(record_path), **more)


def header(headers_text, name):
    """The value of the header `name` in a record's header text, or None."""
    for line in headers_text.split("\r\n"):
        key, _, value = line.partition(": ")
        if key.lower() == name.lower():
            return value
    return None


class ProgramRun:
    """One run of a program (by default the build's) under the stand-in runtime, on a display of
    its own, with the page script `script`: a list of events for every page, or a map of
    addresses to lists. `more_env` adds to the program's environment."""

    def __init__(self, work, script, program=None, **more_env):
        self.record_path = os.path.join(work, "record.jsonl")
        script_path = os.path.join(work, "script.json")
        with open(script_path, "w", encoding="utf-8") as file:
            json.dump(script, file)
        self.display = sessions.Display(work)
        self.env = dict(self.display.env)
        self.log_start = log_size()
        self.program = subprocess.Popen(
            [WINE_RUN, program or PROGRAM],
            env=program_environment(self.env, self.record_path,
                                    SKIFF_STANDIN_SCRIPT=windows_path(script_path), **more_env),
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def await_entry(self, what, **fields):
        return wait_until(lambda: find_entry(self.record_path, **fields) or self.exited_early(),
                          what)

    def exited_early(self):
        if self.program.poll() is not None:
            raise AssertionError("the program ended with status %d" % self.program.returncode)
        return None

    def main_window(self):
        return wait_until(lambda: find_main_window(self.env), "the program's window")

    def close_window(self):
        """Closes the main window as the user does."""
        subprocess.run(["wmctrl", "-ic", hex(self.main_window())], env=self.env, check=True)

    def wait(self):
        """The exit status, once the program has ended."""
        return self.program.wait(timeout=PATIENCE)

    def stop(self):
        """Ends the program if it still runs and the display; keeps the program's output
        (`stdout`, `stderr`), the record and this run's log text (`log`)."""
        if self.program.poll() is None:
            self.program.kill()
        self.stdout, self.stderr = self.program.communicate()
        self.display.stop()
        self.record = read_record(self.record_path)
        self.log = ""
        path = log_file()
        if path and os.path.exists(path):
            with open(path, "rb") as log:
                log.seek(self.log_start)
                self.log = log.read().decode("utf-8")

    def finish(self):
        """The exit status, once the program has ended; then as `stop`."""
        try:
            return self.wait()
        finally:
            self.stop()
