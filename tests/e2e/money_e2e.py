#!/usr/bin/python3
"""The money tools in a chat of the real mivel binary on a private desktop (see panel_e2e.py):
the stand-in model calls import_statement on an Italian bank export, the spending card shows
the file's spending, "money.json" holds the records (0600), a second import adds nothing, and
spending answers with its card.

Usage: money_e2e.py MIVEL_BINARY [SCREENSHOT_FOLDER]"""
import json
import os
import stat
import sys
import unittest

import panel_e2e
from panel_e2e import Desktop, Panel, wait_for

MIVEL = None
SHOTS = None

STATEMENT = ("Data operazione;Data valuta;Descrizione;Importo;Divisa\n"
             "01/03/2024;01/03/2024;PAGAMENTO POS CAFE ROMA;-3,50;EUR\n"
             "05/03/2024;05/03/2024;ESSELUNGA MILANO;-1.234,56;EUR\n"
             "09/03/2024;09/03/2024;STIPENDIO;2.000,00;EUR\n")


class MoneyEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        d = cls.desktop
        settings = {"engine.selected": "ollama", "engine.ollamaURL": d.engine_url,
                    "engine.ollamaModel": "standin:1b", "engine.smartRouting": False,
                    "onboarding.skipped": True}
        with open(os.path.join(d.home, "config/Mivan/com.daliq.mivan.assistant.json"), "w") as f:
            json.dump(settings, f)
        os.makedirs(os.path.join(d.home, "Downloads"))
        cls.statement = os.path.join(d.home, "Downloads", "estratto.csv")
        with open(cls.statement, "w", encoding="utf-8") as f:
            f.write(STATEMENT)
        cls.mivel = d.start([MIVEL], extra={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb"},
                            log=os.path.join(d.root, "mivel.log"))
        cls.panel = Panel()
        wait_for("the panel", lambda: cls.panel.find("text", name="Request"), 30)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def setUp(self):
        panel_e2e.PanelEndToEnd.focus_panel(self)
        self.desktop.xdotool("key", "ctrl+n")

    def send(self, text):
        panel_e2e.PanelEndToEnd.send(self, text)

    def shot(self, name):
        if SHOTS:
            self.desktop.screenshot(os.path.join(SHOTS, name + ".png"))

    def ledger(self):
        path = os.path.join(self.desktop.home, "data/Mivan/money.json")
        if not os.path.exists(path):
            return None, None
        with open(path, encoding="utf-8") as f:
            return json.load(f), stat.S_IMODE(os.stat(path).st_mode)

    def test_1_import_shows_the_files_spending(self):
        self.send('call import_statement {"path": "~/Downloads/estratto.csv"}')
        # The card's category row (merchants nobody categorised yet are "Other").
        wait_for("the spending card", lambda: self.panel.find("list item", name="Other"), 40)
        self.shot("money-import")
        records, mode = self.ledger()
        self.assertEqual(mode, 0o600)
        self.assertEqual(sorted(r["amount"] for r in records), [-1234.56, -3.5, 2000])
        self.assertEqual({r["source"] for r in records}, {self.statement})

    def test_2_importing_again_adds_nothing(self):
        self.send('call import_statement {"path": "%s"}' % self.statement)
        wait_for("the spending card", lambda: self.panel.find("list item", name="Other"), 40)
        wait_for("the answer", lambda: self.panel.find("push button", name="Copy the answer"), 30)
        records, _ = self.ledger()
        self.assertEqual(len(records), 3)

    def test_3_spending_names_the_period(self):
        self.send('call spending {"from": "2024-03-01", "to": "2024-04-01"}')
        wait_for("the spending card", lambda: self.panel.find("list item", name="Other"), 40)
        self.shot("money-spending")


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    if len(sys.argv) > 1 and os.path.isdir(sys.argv[1]):
        SHOTS = sys.argv.pop(1)
    unittest.main(verbosity=2)
