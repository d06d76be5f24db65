"""A way back from any page: Alt+Left and Alt+Right and the mouse's back and forward buttons go
through the window's history (also from the engine's PDF viewer), F5 and Ctrl+R reload, Ctrl+P
opens the engine's print dialog, whose "Print to File" writes the page as a PDF; a page that
takes F5, Ctrl+R or Ctrl+P keeps it."""
import glob
import os
import unittest

from harness import EndToEndTest, wait_until


def one_page_pdf(text):
    """A PDF of one page with one line of text."""
    content = b"BT /F1 24 Tf 40 100 Td (%s) Tj ET" % text.encode("ascii")
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] /Contents 4 0 R"
        b" /Resources << /Font << /F1 5 0 R >> >> >>",
        b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    pdf = b"%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(pdf))
        pdf += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(pdf)
    pdf += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    pdf += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    pdf += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    return pdf


# The ERP page: a link over the whole page to an invoice shown inline; each time the page is
# shown (loaded, reloaded, or back from the cache) it says how.
ERP_PAGE = """
    window.addEventListener('pageshow', (event) => report('shown', event.persisted ? 'cache' :
        performance.getEntriesByType('navigation')[0].type));
    document.addEventListener('keydown', (event) => {
      if (!event.altKey && !event.ctrlKey && event.key.length === 1) report('key', event.key);
    });
"""
# Its text sits away from the corner where the viewer's toolbar is looked for.
LINK = ("<a id='invoice' href='/invoice.pdf' style='display:block;height:100vh;"
        "box-sizing:border-box;padding:200px'>Invoice 7</a>")


class NavigationTest(EndToEndTest):
    def setUp(self):
        super().setUp()
        self.server.serve("/invoice.pdf", one_page_pdf("Invoice 7"), "application/pdf",
                          headers={"Content-Disposition": "inline; filename=invoice.pdf"})

    def start(self, script=""):
        self.server.erp_page(ERP_PAGE + script, body=LINK,
                             head="<style>body{margin:0;background:#fff}</style>")
        client = self.start_client()
        window = client.main_window()
        self.assertEqual(self.server.report("shown"), "navigate")
        return window

    def viewer_shown(self, window):
        """Whether the engine's PDF viewer shows: its toolbar is no part of the white page."""
        _, _, data = image = self.display.pixels(window)
        width = image[0]
        at = (20 * width + 20) * 3
        return tuple(data[at:at + 3]) != (255, 255, 255)

    def open_invoice(self, window):
        asked = self.server.requests.count("/invoice.pdf")
        self.display.click(window, 700, 450)
        wait_until(lambda: self.server.requests.count("/invoice.pdf") > asked, "the invoice")
        wait_until(lambda: self.viewer_shown(window), "the PDF viewer")

    def test_back_and_forward_from_the_pdf_viewer_with_keys_and_mouse_buttons(self):
        window = self.start()
        self.open_invoice(window)
        self.display.keys("alt+Left")
        self.assertIn(self.server.report("shown"), ("cache", "back_forward"))
        wait_until(lambda: not self.viewer_shown(window), "the ERP page")

        self.display.keys("alt+Right")
        wait_until(lambda: self.viewer_shown(window), "the PDF viewer again")

        self.display.click(window, 700, 450, button=8)
        self.assertIn(self.server.report("shown"), ("cache", "back_forward"))
        self.display.click(window, 700, 450, button=9)
        wait_until(lambda: self.viewer_shown(window), "the PDF viewer once more")
        self.display.click(window, 700, 450, button=8)
        self.assertIn(self.server.report("shown"), ("cache", "back_forward"))

    def test_f5_and_ctrl_r_reload(self):
        window = self.start()
        self.display.activate(window)
        for key in ("F5", "ctrl+r"):
            with self.subTest(key=key):
                self.display.keys(key)
                self.assertEqual(self.server.report("shown"), "reload")

    def test_a_page_that_takes_the_keys_keeps_them(self):
        window = self.start("""
            document.addEventListener('keydown', (event) => {
              if (event.key === 'F5' || (event.ctrlKey && (event.key === 'r' || event.key === 'p'))) {
                event.preventDefault();
                report('own-key', event.key);
              }
            });
        """)
        self.display.activate(window)
        for key, name in (("F5", "F5"), ("ctrl+r", "r"), ("ctrl+p", "p")):
            self.display.keys(key)
            self.assertEqual(self.server.report("own-key"), name)
        # The engine answers keys in order: once the page has the next key, the ones before were
        # acted on, and a reload or a print dialog would have come first.
        self.display.keys("z")
        self.assertEqual(self.server.report("key"), "z")
        self.assertEqual(self.server.requests.count("/"), 1)
        self.assertEqual(self.display.windows_of(self.clients[0].process.pid), [window])

    def test_ctrl_p_opens_the_print_dialog_and_print_to_file_writes_a_pdf(self):
        # The dialog's "Print to File" writes into the documents folder.
        documents = os.path.join(self.home.root, "Documents")
        os.makedirs(documents)
        with open(os.path.join(self.home.config, "user-dirs.dirs"), "w", encoding="utf-8") as dirs:
            dirs.write('XDG_DOCUMENTS_DIR="%s"\n' % documents)
        window = self.start()
        self.display.activate(window)
        self.display.keys("ctrl+p")
        dialog = wait_until(lambda: [w for w in self.display.windows_of(
            self.clients[0].process.pid) if w != window], "the print dialog")[0]
        self.assertEqual(self.display.title(dialog), "Print")
        # The only printer, "Print to File", is chosen and the choice confirmed.
        self.display.activate(dialog)
        self.display.keys("Down", "Return")
        printed = wait_until(lambda: self.printed_pdf(documents), "the printed file")
        self.assertEqual(os.path.basename(printed), "output.pdf")

    @staticmethod
    def printed_pdf(folder):
        """A complete PDF file the print dialog wrote in the folder, if there is one."""
        for path in glob.glob(os.path.join(folder, "*.pdf")):
            with open(path, "rb") as written:
                data = written.read()
            if data.startswith(b"%PDF-") and b"%%EOF" in data[-64:]:
                return path
        return None

if __name__ == "__main__":
    unittest.main()
