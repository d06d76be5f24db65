"""A D-Bus session bus of a test's own (dbus-daemon on a socket in the test's folder), on which
the test's stand-in services and the client meet, apart from the machine's own bus."""
import os
import subprocess

from sessions import PATIENCE

CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class SessionBus:
    def __init__(self, workdir, name="session-bus"):
        """Starts the bus on the socket `workdir`/`name`; its address is `address`."""
        config = os.path.join(workdir, name + ".conf")
        with open(config, "w", encoding="utf-8") as out:
            out.write(CONFIG % os.path.join(workdir, name))
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.daemon.stdout.readline().strip()

    def stop(self):
        self.daemon.terminate()
        self.daemon.wait(timeout=PATIENCE)
        self.daemon.stdout.close()
