"""The download bar's buttons for a saved file: "Open" hands it to the system's default handler
of its type, "Show in folder" to the file manager, which shows it selected."""
import os
import unittest

from harness import EndToEndTest, wait_until
from test_document_scope import FILE_MANAGER, FileManager

LEDGER = "account,amount\n4000,12.50\n"


class DownloadBarTest(EndToEndTest):
    def setUp(self):
        super().setUp()
        if not FILE_MANAGER:
            self.fail("CORVANTA_E2E_FILE_MANAGER must be set (run from CTest)")
        self.file_manager = FileManager(self.workdir)
        self.addCleanup(self.file_manager.stop)
        self.record_opened_spreadsheets()

    def record_opened_spreadsheets(self):
        """Makes the home's recording handler the default one for CSV files."""
        entry = os.path.join(self.home.data, "applications", "e2e-sheet.desktop")
        with open(entry, "w", encoding="utf-8") as out:
            out.write("[Desktop Entry]\nType=Application\nName=E2E sheet\nExec=%s sheet %%u\n"
                      "MimeType=text/csv;\nNoDisplay=true\n"
                      % os.path.join(self.home.root, "record-open"))
        with open(os.path.join(self.home.config, "mimeapps.list"), "a", encoding="utf-8") as lst:
            lst.write("text/csv=e2e-sheet.desktop\n")

    def test_open_and_show_in_folder_reach_the_desktop(self):
        self.server.serve("/files/ledger.csv", LEDGER, "text/csv",
                          {"Content-Disposition": "attachment; filename=\"ledger.csv\""})
        self.server.erp_page("""
            const link = document.createElement('a');
            link.href = '/files/ledger.csv';
            document.body.append(link);
            link.click();
        """)
        client = self.start_client(
            extra_env={"DBUS_SESSION_BUS_ADDRESS": self.file_manager.address})
        window = client.main_window()
        saved = os.path.join(self.home.downloads, "ledger.csv")
        wait_until(lambda: os.path.exists(saved) and os.path.getsize(saved) == len(LEDGER),
                   "the downloaded file")
        self.display.activate(window)

        # The buttons come once the download has finished: until then Alt+O reaches nothing.
        def opened():
            self.display.keys("alt+o")
            return self.home.opened_targets()

        role, target = wait_until(opened, "the default handler of CSV files", interval=0.5)[0]
        self.assertEqual(role, "sheet")
        self.assertIn(target, (saved, "file://" + saved))

        self.display.keys("alt+f")
        self.assertEqual(self.file_manager.shown(), ["file://" + saved])
        self.file_manager.answer()


if __name__ == "__main__":
    unittest.main()
