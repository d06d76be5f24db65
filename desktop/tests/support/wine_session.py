"""A Windows program under Wine, for the tests that run one: a fresh Wine prefix with its own
virtual display, our launcher (which reports the full exit status) and window probe, and a test
case that keeps one prefix for its class.

The tools' paths are set once by the test program (`configure`), from its command line.
"""
import glob
import json
import os
import queue
import re
import shutil
import subprocess
import tempfile
import threading
import unittest

from sessions import Display

FAIL_FAST_STATUS = 0xC0000409
TITLE = "Corvanta ERP"
DIALOG_TITLE = "Error"


class Tools:
    """The programs a test runs under Wine: the client, the launcher and the window probe, and
    where screenshots go."""
    program = None
    launch = None
    probe = None
    screenshots = None


def configure(program, launch, probe, screenshots):
    Tools.program, Tools.launch, Tools.probe, Tools.screenshots = (program, launch, probe,
                                                                  screenshots)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class WineSession:
    """A fresh Wine prefix, and on demand a virtual display with a window manager."""

    def __init__(self, screen="1920x1200"):
        self.folder = tempfile.mkdtemp(prefix="corvanta-wine-")
        self.screen = screen
        self.env = dict(os.environ)
        # A new prefix links its Desktop and Documents folders to the home folder: a home of
        # its own keeps what a test puts there (an installer's desktop shortcut) from meeting
        # another test's, and out of the user's home.
        home = os.path.join(self.folder, "home")
        os.mkdir(home)
        self.env.update({
            "HOME": home,
            "WINEPREFIX": os.path.join(self.folder, "prefix"),
            "WINEDEBUG": "-all",
            # No Gecko or Mono installers, no menu entries or file associations on the host.
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
            "XDG_DATA_HOME": os.path.join(self.folder, "data"),
            "XDG_CONFIG_HOME": os.path.join(self.folder, "config"),
            "XDG_CACHE_HOME": os.path.join(self.folder, "cache"),
        })
        self.env.pop("DISPLAY", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        wine64 = "/usr/lib/wine/wine64"
        self.wine = wine64 if os.path.exists(wine64) else "wine"
        self.display = None
        subprocess.run([self.wine, "wineboot", "-i"], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        subprocess.run(["wineserver", "-w"], env=self.env, check=True, timeout=600)

    def log_folder(self):
        """The diagnostics log's folder in the prefix's user profile."""
        local = [path for path in glob.glob(os.path.join(
                     self.env["WINEPREFIX"], "drive_c", "users", "*", "AppData", "Local"))
                 if os.sep + "Public" + os.sep not in path]
        return os.path.join(local[0], "com.corvanta.erp", "logs")

    def start_services(self):
        """Keeps one Wine server with its system processes for the session, so that they start
        here, not with a program under test, whose standard error they would share."""
        # (The server stays for a while after the last program ends, not for ever: an
        # interrupted run leaves nothing behind.)
        subprocess.run(["wineserver", "-p20"], env=self.env, check=True, timeout=120,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([self.wine, "cmd", "/c", "exit"], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)

    def import_registry(self, entries):
        path = os.path.join(self.folder, "settings.reg")
        with open(path, "w", encoding="ascii") as out:
            out.write("REGEDIT4\n\n" + entries)
        subprocess.run([self.wine, "reg", "import", windows_path(path)], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)

    def start_display(self):
        width, height = (int(n) for n in self.screen.split("x"))
        self.display = Display(self.folder, (width, height))
        self.env["DISPLAY"] = self.display.name

    def run(self, *command, **options):
        return subprocess.run([self.wine, *command], env=self.env, capture_output=True,
                              text=True, timeout=300, **options)

    def x(self, *command):
        return subprocess.run(command, env=self.env, check=True, capture_output=True, text=True,
                              timeout=120).stdout

    def probe(self, *command):
        seen = self.probe_if_there(*command)
        if seen is None:
            raise AssertionError(f"window_probe {command}: no window of that title")
        return seen

    def probe_if_there(self, *command):
        """What window_probe says, or None when there is no window of that title."""
        result = self.run(windows_path(Tools.probe), *command)
        if result.returncode == 1:
            return None
        if result.returncode != 0:
            raise AssertionError(f"window_probe {command}: {result.stderr}")
        return json.loads(result.stdout)

    def screenshot(self, name):
        os.makedirs(Tools.screenshots, exist_ok=True)
        self.x("import", "-window", "root", os.path.join(Tools.screenshots, name))

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        if self.display:
            self.display.stop()
        shutil.rmtree(self.folder, ignore_errors=True)


class Launched:
    """A program started through our launcher, which reports the full exit status."""

    def __init__(self, session, program, *arguments, debug=None):
        self.session = session
        self.program = program
        self.stderr_path = os.path.join(session.folder, "stderr.txt")
        env = dict(session.env)
        if debug:
            env["WINEDEBUG"] = debug
        with open(self.stderr_path, "w") as stderr:
            self.process = subprocess.Popen(
                [session.wine, windows_path(Tools.launch), windows_path(program), *arguments],
                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=stderr,
                text=True)

    def wait_for_window(self, title):
        """The X window of that title, once it exists."""
        # xdotool gives up when a window it is looking at goes away during the search, as the
        # previous program's windows may still be doing; the search is then started again.
        command = ["xdotool", "search", "--sync", "--name", "^" + re.escape(title) + "$"]
        for _ in range(20):
            found = subprocess.run(command, env=self.session.env, capture_output=True, text=True,
                                   timeout=120)
            if found.returncode == 0:
                return found.stdout.split()[0]
        raise AssertionError(f"no window {title!r}: {found.stderr}")

    def dialog_or_end(self):
        """The dialog's X window once it is there, or None when the program ends first."""
        outcome = queue.Queue()

        def wait_for_dialog():
            try:
                outcome.put(self.wait_for_window(DIALOG_TITLE))
            except AssertionError:  # the display went with the program
                outcome.put(None)

        def wait_for_end():
            self.process.wait()
            outcome.put(None)

        threading.Thread(target=wait_for_dialog, daemon=True).start()
        threading.Thread(target=wait_for_end, daemon=True).start()
        return outcome.get(timeout=300)

    def stop(self):
        """Ends the program if a failed test left it running."""
        if self.process.poll() is None:
            self.session.run("taskkill", "/f", "/im", os.path.basename(self.program))
            self.process.communicate(timeout=120)

    def dialog_becomes(self, ready, polls=100):
        """Polls the dialog until `ready` holds for what window_probe says of it; True if it
        did."""
        for _ in range(polls):
            self.last_seen = self.session.probe("dialog", DIALOG_TITLE)
            if ready(self.last_seen):
                return True
        return False

    def press(self, dialog, *keys):
        """Brings the dialog to the front and types keys into it once Windows, too, has it in
        front with the keyboard focus inside it: X may call it active a moment before Wine does,
        and keys typed then are lost."""
        # Activation is asked again now and then: once the link handler has run, Wine has been
        # seen to miss the first.
        for _ in range(5):
            self.session.x("xdotool", "windowactivate", "--sync", dialog)
            if self.dialog_becomes(lambda seen: seen["foreground"] and seen["focus_inside"],
                                   polls=20):
                self.session.x("xdotool", "key", *keys)
                return
        seen = {key: self.last_seen[key] for key in ("foreground", "focus_inside", "focus")}
        raise AssertionError(f"the dialog never had the keyboard focus: {seen}")

    def end_with(self, dialog, *keys):
        """Ends the program by keys typed into the dialog. Should the dialog still be there a while
        later, the keys were lost on the way (Wine, rarely, under load) and are typed again."""
        for _ in range(3):
            self.press(dialog, *keys)
            try:
                return self.finish(timeout=30)
            except subprocess.TimeoutExpired:
                if self.session.probe_if_there("dialog", DIALOG_TITLE) is None:
                    break
        return self.finish()

    def finish(self, timeout=300):
        """Waits for the end; returns the exit status and the standard error text."""
        stdout, _ = self.process.communicate(timeout=timeout)
        match = re.fullmatch(r"exit status 0x([0-9A-F]{8})\n", stdout)
        if not match:
            raise AssertionError(f"launcher said {stdout!r}")
        with open(self.stderr_path) as stderr:
            return int(match.group(1), 16), stderr.read()


class WithSession(unittest.TestCase):
    screen = "1920x1200"
    display = True

    @classmethod
    def setUpClass(cls):
        cls.session = WineSession(cls.screen)
        if cls.display:
            cls.session.start_display()
        cls.session.start_services()

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def open_program(self, program=None, debug=None):
        """Starts the program and waits for its window and, Wine having no WebView2 runtime, for
        the missing-runtime dialog in front of it."""
        launched = Launched(self.session, program or Tools.program, debug=debug)
        self.addCleanup(launched.stop)
        window = launched.wait_for_window(TITLE)
        dialog = launched.wait_for_window(DIALOG_TITLE)
        return launched, window, dialog

    def end_with_enter(self, launched, dialog):
        return launched.end_with(dialog, "Return")
