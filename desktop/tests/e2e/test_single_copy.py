"""One copy per profile: a second start with the same profile brings the running window to the
front and ends with status 0, so that two engines never share the profile's data files; a copy
that was killed leaves nothing behind that stops the next start; copies with different profiles
run side by side on one session bus."""
import os
import signal
import unittest

from harness import Client, EndToEndTest, Home, wait_until
from session_bus import SessionBus

# The page reports the note it finds in its local storage and writes it when there is none;
# each time its window gets the keyboard it reports the note again.
DRAFT = """
    const kept = localStorage.getItem('draft');
    if (kept === null) localStorage.setItem('draft', 'invoice 7, unsaved');
    report('kept', kept);
    window.addEventListener('focus', () => report('focused', localStorage.getItem('draft')));
"""
NOTE = "invoice 7, unsaved"


class SingleCopyTest(EndToEndTest):
    def setUp(self):
        super().setUp()
        self.server.erp_page(DRAFT + "report('ready', true);")
        self.bus = SessionBus(self.workdir)
        self.addCleanup(self.bus.stop)

    def start(self, bus=True, home=None):
        """A client on the test's bus (or on none) with the test's home or `home`."""
        env = {"DBUS_SESSION_BUS_ADDRESS": self.bus.address} if bus else {}
        client = Client(self.display, home or self.home, extra_env=env)
        self.clients.append(client)
        return client

    def first_copy(self, bus=True):
        client = self.start(bus=bus)
        window = client.main_window()
        self.assertIsNone(self.server.report("kept"))
        self.server.report("ready")
        return client, window

    def restart_keeps_the_note(self):
        client = self.start()
        client.main_window()
        self.assertEqual(self.server.report("kept"), NOTE)
        self.assertEqual(client.close(), 0)

    def test_second_start_brings_the_window_to_the_front_and_ends(self):
        first, window = self.first_copy()
        self.display.run("xdotool", "windowminimize", "--sync", str(window))
        wait_until(lambda: self.display.active_window() != window, "the window to be minimised")

        second = self.start()
        self.assertEqual(second.wait_exit(), 0)
        self.assertIn("already runs with this profile: its window comes to the front",
                      second.error_output())
        wait_until(lambda: self.display.active_window() == window, "the first window to be active")
        # The page still has its note, and the first copy its one window.
        self.assertEqual(self.server.report("focused"), NOTE)
        self.assertEqual(self.display.windows_of(second.process.pid), [])
        self.assertEqual(first.close(), 0)
        self.restart_keeps_the_note()

    def test_without_a_session_bus_the_lock_keeps_a_second_copy_out(self):
        first, _ = self.first_copy(bus=False)
        second = self.start(bus=False)
        self.assertEqual(second.wait_exit(), 0)
        self.assertIn("already runs with this profile (process %d) without the session bus"
                      % first.process.pid, second.error_output())
        self.assertEqual(first.close(), 0)
        self.restart_keeps_the_note()

    def test_a_killed_copy_leaves_nothing_that_stops_the_next_start(self):
        first, _ = self.first_copy()
        first.stop()
        self.assertTrue(os.path.exists(os.path.join(self.home.profile, "instance.lock")))

        for bus in (True, False):
            with self.subTest(bus=bus):
                again = self.start(bus=bus)
                again.main_window()
                self.server.report("kept")
                self.server.report("ready")
                self.assertEqual(again.close(), 0)

    def test_second_start_beside_a_copy_that_does_not_answer_ends_with_status_1(self):
        first, _ = self.first_copy()
        os.kill(first.process.pid, signal.SIGSTOP)
        try:
            second = self.start()
            self.assertEqual(second.wait_exit(), 1)
            self.assertIn("already runs with this profile (process %d) but does not answer"
                          % first.process.pid, second.error_output())
            self.assertEqual(self.display.windows_of(second.process.pid), [])
        finally:
            os.kill(first.process.pid, signal.SIGCONT)
        self.assertEqual(first.close(), 0)

    def test_copies_with_different_profiles_run_side_by_side_on_one_bus(self):
        first, _ = self.first_copy()
        other = self.start(home=Home(os.path.join(self.workdir, "other-home")))
        other.main_window()
        self.assertIsNone(self.server.report("kept"))
        self.assertEqual(other.close(), 0)
        self.assertEqual(first.close(), 0)


if __name__ == "__main__":
    unittest.main()
