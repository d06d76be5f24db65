"""Downloads: two of the same name are both kept, as browsers keep them; the download bar's
buttons for a saved file: "Open" hands it to the system's default handler of its type, "Show in
folder" to the file manager, which shows it selected; a failed download says why and offers
nothing to open. A file of a kind that runs programs (an executable, a desktop entry) gets no
"Open", only "Show in folder". Each download has a row of its own, whose buttons act on its file
whatever downloads come later."""
import json
import os
import re
import unittest

from harness import EndToEndTest, pixel, wait_until
from test_document_scope import FILE_MANAGER, FileManager
from test_log import LogReader

LEDGER = "account,amount\n4000,12.50\n"
# Files that run programs when opened, as a page may send them without a click.
PROGRAMS = (
    ("tool.exe", "MZ\x90\x00\x03\x00\x00\x00", "application/x-msdownload",
     "application/x-ms-dos-executable"),
    ("launcher.desktop", "[Desktop Entry]\nType=Application\nName=Launcher\nExec=true\n",
     "application/x-desktop", "application/x-desktop"),
)


def attachment(name):
    return {"Content-Disposition": "attachment; filename=\"%s\"" % name}


def click_links(*paths):
    """A page script that follows each link as a click does."""
    return "".join("""
        {
          const link = document.createElement('a');
          link.href = %s;
          document.body.append(link);
          link.click();
        }""" % json.dumps(path) for path in paths)


def in_frames(*paths):
    """A page script that opens each path in a frame of its own."""
    return "".join("""
        {
          const frame = document.createElement('iframe');
          frame.src = %s;
          document.body.append(frame);
        }""" % json.dumps(path) for path in paths)


class DownloadBarTest(LogReader, EndToEndTest):
    def setUp(self):
        super().setUp()
        if not FILE_MANAGER:
            self.fail("CORVANTA_E2E_FILE_MANAGER must be set (run from CTest)")
        self.file_manager = FileManager(self.workdir)
        self.addCleanup(self.file_manager.stop)
        self.record_opened_spreadsheets()

    def record_opened_spreadsheets(self):
        """Makes the home's recording handler the default one for CSV files, and for the types
        of PROGRAMS (which "Open" must never reach)."""
        self.record_opened("sheet", "text/csv")
        for _, _, _, desktop_type in PROGRAMS:
            self.record_opened("program", desktop_type)

    def record_opened(self, role, content_type):
        name = "e2e-%s-%s.desktop" % (role, content_type.replace("/", "-"))
        entry = os.path.join(self.home.data, "applications", name)
        with open(entry, "w", encoding="utf-8") as out:
            out.write("[Desktop Entry]\nType=Application\nName=E2E %s\nExec=%s %s %%u\n"
                      "MimeType=%s;\nNoDisplay=true\n"
                      % (role, os.path.join(self.home.root, "record-open"), role, content_type))
        with open(os.path.join(self.home.config, "mimeapps.list"), "a", encoding="utf-8") as lst:
            lst.write("%s=%s\n" % (content_type, name))

    def saved(self, name, size):
        path = os.path.join(self.home.downloads, name)
        wait_until(lambda: os.path.exists(path) and os.path.getsize(path) == size,
                   "the downloaded file " + name)
        return path

    def open_saved_file(self):
        """Alt+O until a default handler was started: the button comes once the download has
        finished, and until then the key reaches nothing."""
        def opened():
            self.display.keys("alt+o")
            return self.home.opened_targets()

        return wait_until(opened, "the default handler of CSV files", interval=0.5)

    def bar_shown(self, window):
        """Whether the window's lower edge differs from the page above it: the bar is there."""
        image = self.display.pixels(window)
        width, height, _ = image
        return any(pixel(image, x, height - 20) != pixel(image, x, height // 2)
                   for x in range(10, width // 2, 20))

    def bar_height(self, window):
        """How far up from the window's lower edge the rows of the bar reach."""
        image = self.display.pixels(window)
        _, height, _ = image
        page = pixel(image, 10, height // 2)
        rows = 0
        while rows < height // 2 and pixel(image, 10, height - 1 - rows) != page:
            rows += 1
        return rows

    def test_two_downloads_of_one_name_are_both_kept(self):
        first, second = b"first report\n", b"second report, longer\n"
        for path, body in (("/files/a", first), ("/files/b", second)):
            self.server.serve(path, body, "application/vnd.oasis.opendocument.text",
                              attachment("report.odt"))
        # Each in a frame of its own: a second link followed in the page would stop the first.
        self.server.erp_page(in_frames("/files/a", "/files/b"))
        self.start_client()

        names = ("report.odt", "report (1).odt")
        wait_until(lambda: all(os.path.exists(os.path.join(self.home.downloads, name))
                               for name in names), "both files")

        def contents():
            found = set()
            for name in names:
                with open(os.path.join(self.home.downloads, name), "rb") as saved:
                    found.add(saved.read())
            return found == {first, second}

        wait_until(contents, "each download in a file of its own")
        self.assertEqual(sorted(os.listdir(self.home.downloads)), sorted(names))

    def test_failed_download_says_why_and_offers_nothing_to_open(self):
        self.server.serve_cut_short("/files/broken.csv", LEDGER, "text/csv",
                                    attachment("broken.csv"))
        self.server.serve("/files/ledger.csv", LEDGER, "text/csv", attachment("ledger.csv"))
        go_on = self.server.gate("/next")
        # In frames: the page itself stays, and with it its wait for the next step.
        self.server.erp_page(in_frames("/files/broken.csv")
                             + "fetch('/next').then(() => {%s});" % in_frames("/files/ledger.csv"))
        client = self.start_client(
            extra_env={"DBUS_SESSION_BUS_ADDRESS": self.file_manager.address})
        window = client.main_window()

        _, _, text = self.wait_for_line(r"^WARN download failed: ")
        self.assertGreater(len(text), len("failed: "), text)
        self.assertNotIn("broken", text)
        wait_until(lambda: self.bar_shown(window), "the bar with the failure")
        # What arrived of the failed download is not left under its name.
        self.assertEqual(os.listdir(self.home.downloads), [])

        self.display.activate(window)
        self.display.keys("alt+o")
        # The next download's "Open" is the first that reaches the handler.
        go_on.set()
        ledger = self.saved("ledger.csv", len(LEDGER))
        for _, target in self.open_saved_file():
            self.assertIn(target, (ledger, "file://" + ledger))

    def test_a_downloads_folder_that_cannot_take_the_file_says_why(self):
        # A file where the folder should be: not even root can create a file in it.
        with open(self.home.downloads, "w", encoding="utf-8") as in_the_way:
            in_the_way.write("not a folder\n")
        self.server.serve("/files/ledger.csv", LEDGER, "text/csv", attachment("ledger.csv"))
        self.server.erp_page(in_frames("/files/ledger.csv"))
        window = self.start_client().main_window()

        self.wait_for_line(r"^WARN download failed: cannot create a file in the Downloads "
                           r"folder: Not a directory$")
        wait_until(lambda: self.bar_shown(window), "the bar with the failure")
        with open(self.home.downloads, encoding="utf-8") as in_the_way:
            self.assertEqual(in_the_way.read(), "not a folder\n")

    def test_open_and_show_in_folder_reach_the_desktop(self):
        self.server.serve("/files/ledger.csv", LEDGER, "text/csv", attachment("ledger.csv"))
        self.server.erp_page(click_links("/files/ledger.csv"))
        client = self.start_client(
            extra_env={"DBUS_SESSION_BUS_ADDRESS": self.file_manager.address})
        window = client.main_window()
        saved = self.saved("ledger.csv", len(LEDGER))
        self.display.activate(window)

        role, target = self.open_saved_file()[0]
        self.assertEqual(role, "sheet")
        self.assertIn(target, (saved, "file://" + saved))

        self.display.keys("alt+f")
        self.assertEqual(self.file_manager.shown(), ["file://" + saved])
        self.file_manager.answer()

    def test_a_file_that_can_run_programs_is_shown_in_its_folder_and_never_opened(self):
        for name, body, served_type, desktop_type in PROGRAMS:
            with self.subTest(name=name):
                self.server.serve("/files/" + name, body, served_type, attachment(name))
                self.server.serve("/files/ledger.csv", LEDGER, "text/csv",
                                  attachment("ledger.csv"))
                go_on = self.server.gate("/next")
                self.server.erp_page(in_frames("/files/" + name)
                                     + "fetch('/next').then(() => {%s});"
                                     % in_frames("/files/ledger.csv"))
                client = self.start_client(
                    extra_env={"DBUS_SESSION_BUS_ADDRESS": self.file_manager.address})
                window = client.main_window()
                program = self.saved(name, len(body.encode("utf-8")))
                # Once the log says so the row is complete.
                self.wait_for_line(r"^INFO download saved a file of type %s, which can run "
                                   r"programs: offered in its folder only$"
                                   % re.escape(desktop_type))
                self.display.activate(window)
                self.display.keys("alt+o")
                self.display.keys("alt+f")
                self.assertEqual(self.file_manager.shown(), ["file://" + program])
                self.file_manager.answer()
                # The next download's "Open" is the first that reaches a handler.
                go_on.set()
                ledger = self.saved("ledger.csv", len(LEDGER))
                self.assertEqual(set(self.open_saved_file()), {("sheet", ledger)})
                self.assertEqual(client.close(), 0)
                for saved in os.listdir(self.home.downloads):
                    os.unlink(os.path.join(self.home.downloads, saved))
                os.unlink(self.home.opened)

    def test_a_later_download_leaves_an_earlier_rows_open_to_its_file(self):
        name, body, served_type, _ = PROGRAMS[0]
        self.server.serve("/files/ledger.csv", LEDGER, "text/csv", attachment("ledger.csv"))
        self.server.serve("/files/" + name, body, served_type, attachment(name))
        go_on = self.server.gate("/next")
        self.server.erp_page(in_frames("/files/ledger.csv") + "fetch('/next').then(() => {%s});"
                             % in_frames("/files/" + name))
        window = self.start_client().main_window()
        ledger = self.saved("ledger.csv", len(LEDGER))
        wait_until(lambda: self.bar_shown(window), "the ledger's row")
        one_row = self.bar_height(window)

        go_on.set()
        self.saved(name, len(body.encode("utf-8")))
        wait_until(lambda: self.bar_height(window) > one_row, "the program's row")
        self.display.activate(window)
        self.assertEqual(set(self.open_saved_file()), {("sheet", ledger)})


if __name__ == "__main__":
    unittest.main()
