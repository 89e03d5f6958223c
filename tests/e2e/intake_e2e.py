#!/usr/bin/python3
"""The file intake in the real mivel binary, as a user meets it on a private desktop: a bank's
statement PDF, locked with a password by qpdf, is saved into the user's Downloads while Mivel
runs. Mivel notices it on its own (nobody picks it), lists it on the life page's Money part with
a password field, and once the user types the password there, its payment shows on the page. The
password is never written into the app's data files. Read through AT-SPI, driven with xdotool;
the ledger is checked with jq.

Usage: intake_e2e.py MIVEL_BINARY"""
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import newuser  # noqa: E402
import panel_e2e  # noqa: E402
from panel_e2e import Desktop, extents, wait_for  # noqa: E402
from life_e2e import ENV, day, find, life_page, text_pdf  # noqa: E402

MIVEL = None
PASSWORD = "s3greto-intake"


class IntakeEndToEnd(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        d = self.desktop
        locales = os.path.join(d.root, "locale")
        os.makedirs(locales)
        subprocess.run(["localedef", "-i", "it_IT", "-f", "UTF-8", os.path.join(locales, "it_IT.UTF-8")],
                       check=True, timeout=60, capture_output=True)
        self.env = dict(ENV, LOCPATH=locales)
        self.downloads = os.path.join(d.home, "Downloads")
        os.makedirs(self.downloads)
        # The statement, locked as banks send them, waits outside Downloads until the user saves it.
        plain = os.path.join(d.root, "conto.pdf")
        with open(plain, "wb") as f:
            f.write(text_pdf(["Estratto conto", "%s FARMACIA CENTRALE 18,40" % day(0)]))
        self.locked = os.path.join(d.root, "estratto-dicembre.pdf")
        subprocess.run(["qpdf", "--encrypt", PASSWORD, "owner-pw", "256", "--", plain, self.locked], check=True,
                       timeout=30)
        self.data = os.path.join(d.home, "data", "Mivan")
        self.app, self.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), env=self.env,
                                            engine=False, consent=False, country=("Italy", "IT"))

    def click(self, node):
        x, y, w, h = extents(node)
        self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")

    def jq(self, program, name):
        path = os.path.join(self.data, name)
        if not os.path.exists(path):
            return ""
        return subprocess.run(["jq", "-c", program, path], capture_output=True, text=True, timeout=10).stdout.strip()

    def test_a_locked_statement_saved_into_downloads_is_read_after_its_password(self):
        # Saved the way a browser does: written under a partial name, then renamed into place.
        partial = os.path.join(self.downloads, "estratto-dicembre.pdf.part")
        shutil.copyfile(self.locked, partial)
        os.rename(partial, os.path.join(self.downloads, "estratto-dicembre.pdf"))
        # Noticed without the user: it waits among the locked files (the debounce, then the scan).
        wait_for("the file among the locked files",
                 lambda: self.jq('[.items[] | select(.name == "estratto-dicembre.pdf")] | length', "locked-files.json")
                 == "1" or None, 60)
        self.assertEqual(self.jq('.items[0].from', "locked-files.json"), '"Downloads"')

        self.desktop.start([MIVEL, "mivel://money"], extra=self.env)
        wait_for("the life page", life_page, 30)
        self.click(wait_for("the Money part", lambda: find("push button", name="Money"), 20))
        field = wait_for("the locked file's password field", lambda: find("password text"), 40)
        self.click(field)
        self.desktop.xdotool("type", "--delay", "40", PASSWORD)
        self.desktop.xdotool("key", "Return")
        wait_for("its payment in the ledger",
                 lambda: self.jq('[.[] | select(.merchant | test("FARMACIA"; "i"))] | length', "money.json") == "1"
                 or None, 40)
        wait_for("the payment on the page", lambda: find("image", starts="18") or find("label", contains="FARMACIA")
                 or find("static", contains="FARMACIA"), 30)
        self.assertIsNone(find("password text"))
        self.assertEqual(self.jq('.items | length', "locked-files.json"), "0")
        # The password is in no data file the app keeps.
        for root, _, names in os.walk(self.data):
            for name in names:
                path = os.path.join(root, name)
                if not os.path.isfile(path):
                    continue  # the tool socket
                with open(path, "rb") as f:
                    self.assertNotIn(PASSWORD.encode(), f.read(), name)
        # The statement was read only once although the watcher saw it several times.
        self.assertEqual(self.jq('[.[] | select(.merchant | test("FARMACIA"; "i"))] | length', "money.json"), "1")


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    panel_e2e.MIVEL = MIVEL
    unittest.main(verbosity=2)
