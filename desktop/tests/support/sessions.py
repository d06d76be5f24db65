"""What the tests and the benchmark scripts share: waiting for a condition, and a virtual display
(Xvfb) with a window manager (openbox) and the X tools that look at and drive its windows.

Found by the tests and scripts through their own one-line path to this folder.
"""
import os
import subprocess
import time

# Upper bound of every wait: a test that gets no answer in this time has failed.
PATIENCE = 90

SCREEN = (1920, 1080)


def wait_until(condition, what, patience=PATIENCE, interval=0.05):
    """Polls `condition` until it returns a true value, which is returned."""
    deadline = time.monotonic() + patience
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("gave up waiting for " + what)
        time.sleep(interval)


class Display:
    """An Xvfb server on a free display number, with openbox managing its windows."""

    def __init__(self, workdir, screen=SCREEN):
        """`workdir` is the window manager's home folder."""
        # Servers that start at the same moment may race for one display number, and the
        # loser ends without announcing one: it is started again.
        for _ in range(3):
            number = self._start_server(screen)
            if number:
                break
        else:
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.wm = subprocess.Popen(
            ["openbox", "--sm-disable"], env=dict(self.env, HOME=workdir),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: self.run("wmctrl", "-m", check=False).returncode == 0,
                   "the window manager")

    def _start_server(self, screen):
        """Starts Xvfb on a free display; its number, or "" when it ended without one."""
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % screen,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as announced:
            number = announced.readline().strip()
        if not number:
            self.server.wait()
        return number

    def run(self, *command, check=True):
        return subprocess.run(command, env=self.env, capture_output=True, text=True, check=check,
                              timeout=PATIENCE)

    def stop(self):
        for process in (self.wm, self.server):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    # Windows -----------------------------------------------------------------------------

    def windows_of(self, pid, name=None):
        command = ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid)]
        if name is not None:
            command += ["--name", name]
        result = self.run(*command, check=False)
        return [int(w) for w in result.stdout.split()]

    def geometry(self, window):
        """(x, y, width, height) of the window's client area on the screen."""
        info = self.run("xwininfo", "-id", str(window)).stdout
        fields = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            fields[key] = value.strip()
        return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                int(fields["Width"]), int(fields["Height"]))

    def frame_extents(self, window):
        """(left, right, top, bottom) of the decorations the window manager added."""
        text = self.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS").stdout
        return tuple(int(v) for v in text.split("=")[1].split(","))

    def icon(self, window):
        """The window's first icon image as (width, height, RGBA bytes), or nothing."""
        text = self.run("xprop", "-id", str(window), "-f", "_NET_WM_ICON", "32c",
                        "_NET_WM_ICON").stdout
        if "=" not in text:
            return None
        values = [int(v) for v in text.split("=", 1)[1].split(",")]
        width, height = values[0], values[1]
        rgba = bytearray()
        for argb in values[2:2 + width * height]:
            rgba += bytes(((argb >> 16) & 255, (argb >> 8) & 255, argb & 255, (argb >> 24) & 255))
        return width, height, bytes(rgba)

    def title(self, window):
        return self.run("xdotool", "getwindowname", str(window)).stdout.rstrip("\n")

    def request_close(self, window):
        """Asks politely, as the close button does."""
        self.run("wmctrl", "-ic", hex(window))

    def request_size(self, window, width, height):
        self.run("xdotool", "windowsize", str(window), str(width), str(height))

    def click(self, window, x, y, button=1):
        self.run("xdotool", "mousemove", "--window", str(window), str(x), str(y),
                 "click", str(button))

    def keys(self, *keys):
        self.run("xdotool", "key", *keys)

    def type_text(self, text):
        self.run("xdotool", "type", "--delay", "20", text)

    def active_window(self):
        """The window that has the keyboard, if any."""
        found = self.run("xdotool", "getactivewindow", check=False).stdout.strip()
        return int(found) if found else None

    def activate(self, window):
        """Gives the window the keyboard, as a click on its title bar does."""
        self.run("xdotool", "windowactivate", "--sync", str(window))

    def screenshot(self, window, path):
        self.run("import", "-window", str(window), path)
        return path

    def pixels(self, window):
        """The window's pixels as (width, height, bytes in RGB order)."""
        _, _, width, height = self.geometry(window)
        data = subprocess.run(["import", "-window", str(window), "-depth", "8", "rgb:-"],
                              env=self.env, capture_output=True, check=True,
                              timeout=PATIENCE).stdout
        return width, height, data
