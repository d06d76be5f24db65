"""The web view profile: cookies survive a restart; a deleted profile is created again; a profile
that cannot be created stops the program."""
import os
import shutil
import signal
import unittest

from harness import EndToEndTest

# The ERP page reports the cookie it finds, then logs in (sets the session cookie).
LOG_IN = """
    report('cookie', document.cookie);
    document.cookie = 'session=e2e-login; max-age=86400; path=/';
    report('logged-in', document.cookie);
"""


class ProfileTest(EndToEndTest):
    def run_once(self):
        client = self.start_client()
        client.main_window()
        cookie = self.server.report("cookie")
        self.assertEqual(self.server.report("logged-in"), "session=e2e-login")
        self.assertEqual(client.close(), 0)
        return cookie

    def test_cookie_survives_a_restart(self):
        self.server.erp_page(LOG_IN)
        self.assertEqual(self.run_once(), "")
        self.assertTrue(os.path.isdir(self.home.profile))
        self.assertTrue(os.path.isdir(self.home.profile_cache))
        self.assertEqual(self.run_once(), "session=e2e-login")

    def test_deleting_the_profile_loses_the_cookie_and_the_next_start_creates_it(self):
        self.server.erp_page(LOG_IN)
        self.assertEqual(self.run_once(), "")
        # The profile goes, and the folders above it with it: the next start creates them all.
        shutil.rmtree(self.home.data)
        self.assertEqual(self.run_once(), "")
        self.assertTrue(os.path.isdir(self.home.profile))

    def test_a_profile_folder_that_cannot_be_created_is_a_fatal_stop(self):
        blocker = os.path.join(self.workdir, "not-a-folder")
        with open(blocker, "w", encoding="utf-8") as regular_file:
            regular_file.write("a file where the data folder should be\n")
        client = self.start_client(extra_env={"XDG_DATA_HOME": blocker})
        self.assertEqual(client.wait_exit(), -signal.SIGABRT)
        profile = os.path.join(blocker, "com.corvanta.erp")
        self.assertIn("Failed to setup app: failed to create folder %s: Not a directory (os error 20)"
                      % profile, client.error_output())


if __name__ == "__main__":
    unittest.main()
