#!/usr/bin/python3
"""The money tools in a chat of the real mivel binary on a private desktop (see panel_e2e.py):
the stand-in model calls import_statement on an Italian bank export, the spending card shows
the file's spending, "money.json" holds the records (0600), a second import adds nothing, and
spending answers with its card. The rates come from a stand-in of the central bank's feed on
loopback ("rates.json", 0600) and convert a dollar payment; add_subscription then subscriptions
keep and list one ("subscriptions.json", 0600); a statement with three monthly charges of a
service makes find_subscriptions (and the pass after the import) track it. A statement with a
closing balance, read by the user's AI (the stand-in model, with the user's yes to reading), gives
the money watch its balance ("balance.json", 0600) and money_forecast what is left after.

Usage: money_e2e.py MIVEL_BINARY [SCREENSHOT_FOLDER]"""
import datetime
import http.server
import json
import os
import threading
import stat
import sys
import time
import unittest

import newuser
import panel_e2e
from panel_e2e import Desktop, Panel, wait_for

MIVEL = None
SHOTS = None

STATEMENT = ("Data operazione;Data valuta;Descrizione;Importo;Divisa\n"
             "01/03/2024;01/03/2024;PAGAMENTO POS CAFE ROMA;-3,50;EUR\n"
             "05/03/2024;05/03/2024;ESSELUNGA MILANO;-1.234,56;EUR\n"
             "09/03/2024;09/03/2024;STIPENDIO;2.000,00;EUR\n")




def rates_feed():
    """The 90-day feed as the central bank publishes it: the last three days, newest first."""
    days = []
    for back in range(3):
        day = (datetime.date.today() - datetime.timedelta(days=back)).isoformat()
        days.append('<Cube time="%s"><Cube currency="USD" rate="1.2500"/><Cube currency="GBP" rate="0.8500"/>'
                    '</Cube>' % day)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<gesmes:Envelope xmlns:gesmes="http://www.gesmes.org/xml/'
            '2002-08-01" xmlns="http://www.ecb.int/vocabulary/2002-08-01/eurofxref"><gesmes:subject>Reference rates'
            '</gesmes:subject><Cube>%s</Cube></gesmes:Envelope>\n' % "".join(days)).encode()


class RatesFeed(http.server.BaseHTTPRequestHandler):
    served = 0

    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path != "/stats/eurofxref/eurofxref-hist-90d.xml":
            self.send_error(404)
            return
        body = rates_feed()
        RatesFeed.served += 1
        self.send_response(200)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def statement_with_balance():
    """Two payments of the last days and the statement's closing balance of yesterday."""
    today = datetime.date.today()
    lines = ["Data operazione;Data valuta;Descrizione;Importo;Divisa"]
    for back, name, amount in ((4, "FARMACIA CENTRALE", "-12,00"), (3, "LIBRERIA ROSSI", "-20,00")):
        day = (today - datetime.timedelta(days=back)).strftime("%d/%m/%Y")
        lines.append("%s;%s;%s;%s;EUR" % (day, day, name, amount))
    lines.append("Closing balance: EUR 1500.25 on %s" % (today - datetime.timedelta(days=1)).isoformat())
    return "\n".join(lines) + "\n"


def monthly_statement():
    """Three monthly charges of a streaming service, the last one ten days ago, and a dollar payment."""
    today = datetime.date.today()
    lines = ["Data operazione;Data valuta;Descrizione;Importo;Divisa"]
    for back in (70, 40, 10):
        day = (today - datetime.timedelta(days=back)).strftime("%d/%m/%Y")
        lines.append("%s;%s;NETFLIX.COM AMSTERDAM;-12,99;EUR" % (day, day))
    return "\n".join(lines) + "\n"


class MoneyEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        d = cls.desktop
        cls.feed = http.server.ThreadingHTTPServer(("127.0.0.1", 0), RatesFeed)
        threading.Thread(target=cls.feed.serve_forever, daemon=True).start()
        feed_url = "http://127.0.0.1:%d/stats/eurofxref/eurofxref-hist-90d.xml" % cls.feed.server_address[1]
        os.makedirs(os.path.join(d.home, "Downloads"))
        cls.statement = os.path.join(d.home, "Downloads", "estratto.csv")
        with open(cls.statement, "w", encoding="utf-8") as f:
            f.write(STATEMENT)
        cls.monthly = os.path.join(d.home, "Downloads", "estratto-netflix.csv")
        with open(cls.monthly, "w", encoding="utf-8") as f:
            f.write(monthly_statement())
        # a statement whose closing balance, from yesterday, the user's AI reads for money_forecast
        cls.with_balance = os.path.join(d.home, "Downloads", "estratto-saldo.csv")
        with open(cls.with_balance, "w", encoding="utf-8") as f:
            f.write(statement_with_balance())
        # A new user's first start: the local model chosen and the user's yes to reading given in
        # the consent window; the rates feed, no user's choice, is the loopback stand-in.
        cls.mivel, _ = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"),
                                     env={"MIVEL_RATES_FEED_URL": feed_url}, consent=True)
        cls.panel = Panel()
        wait_for("the panel", lambda: cls.panel.find("text", name="Request"), 30)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()
        cls.feed.shutdown()

    def setUp(self):
        panel_e2e.PanelEndToEnd.focus_panel(self)
        self.desktop.xdotool("key", "ctrl+n")

    def new_chat(self):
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

    def data_file(self, name):
        path = os.path.join(self.desktop.home, "data/Mivan", name)
        if not os.path.exists(path):
            return None, None
        with open(path, encoding="utf-8") as f:
            return json.load(f), stat.S_IMODE(os.stat(path).st_mode)

    def tool_replies(self, marker):
        replies = []
        for request in panel_e2e.PanelEndToEnd.requests(self):
            for m in request["body"].get("messages", []):
                content = m.get("content")
                if isinstance(content, list):
                    content = "".join(part.get("text", "") for part in content if isinstance(part, dict))
                if m.get("role") == "tool" and isinstance(content, str) and marker in content:
                    replies.append(content)
        return replies

    def test_1_import_shows_the_files_spending(self):
        self.send('call import_statement {"path": "~/Downloads/estratto.csv"}')
        # The card's category row: the statement's payee and text give it its category (Esselunga
        # is groceries), not "Other".
        wait_for("the spending card", lambda: self.panel.find("list item", name="Groceries"), 40)
        self.assertIsNotNone(self.panel.find("list item", name="Eating out"))
        self.assertIsNone(self.panel.find("list item", name="Other"))
        self.shot("money-import")
        records, mode = self.ledger()
        self.assertEqual(mode, 0o600)
        self.assertEqual(sorted(r["amount"] for r in records), [-1234.56, -3.5, 2000])
        self.assertEqual({r["source"] for r in records}, {self.statement})
        # The import's summary looked at the rates: the feed was fetched once, in the background.
        wait_for("the rates", lambda: self.data_file("rates.json")[0], 30)
        days, mode = self.data_file("rates.json")
        self.assertEqual(mode, 0o600)
        self.assertEqual(len(days), 3)
        self.assertEqual(days[-1]["perEuro"], {"USD": 1.25, "GBP": 0.85})
        self.assertEqual(RatesFeed.served, 1)

    def test_2_importing_again_adds_nothing(self):
        self.send('call import_statement {"path": "%s"}' % self.statement)
        wait_for("the spending card", lambda: self.panel.find("list item", name="Groceries"), 40)
        wait_for("the answer", lambda: self.panel.find("push button", name="Copy the answer"), 30)
        records, _ = self.ledger()
        self.assertEqual(len(records), 3)

    def test_3_spending_names_the_period(self):
        self.send('call spending {"from": "2024-03-01", "to": "2024-04-01"}')
        wait_for("the spending card", lambda: self.panel.find("list item", name="Groceries"), 40)
        self.shot("money-spending")

    def test_3b_a_statements_closing_balance_is_kept(self):
        self.send('call import_statement {"path": "%s"}' % self.with_balance)
        wait_for("the balance", lambda: self.data_file("balance.json")[0], 60)
        balance, mode = self.data_file("balance.json")
        self.assertEqual(mode, 0o600)
        self.assertEqual(balance["amount"], 1500.25)
        self.assertEqual(balance["currency"], "EUR")
        self.assertEqual(balance["source"], "statement")
        records, _ = self.ledger()
        self.assertEqual(sorted(r["amount"] for r in records if r["source"] == self.with_balance), [-20, -12])

    def test_4_money_forecast_answers_the_model(self):
        self.send('call money_forecast {"days": 14}')
        wait_for("the answer", lambda: self.panel.find("push button", name="Copy the answer"), 40)
        replies = []
        for request in panel_e2e.PanelEndToEnd.requests(self):
            for m in request["body"].get("messages", []):
                content = m.get("content")
                if isinstance(content, list):
                    content = "".join(part.get("text", "") for part in content if isinstance(part, dict))
                if m.get("role") == "tool" and isinstance(content, str) and '"balance_from"' in content:
                    replies.append(content)
        self.assertTrue(replies)
        text = replies[-1]
        reply = json.loads(text)
        # compact, keys sorted, slashes and non-ASCII as they are: what Python's json writes
        self.assertEqual(text, json.dumps(reply, sort_keys=True, separators=(",", ":"), ensure_ascii=False))
        self.assertTrue(reply["balance_from"].startswith("statement on "), reply)
        self.assertEqual(reply["left_after"], 1500.25)
        self.assertEqual(reply["going_out"], [])
        self.assertEqual(reply["note"],
                         "Expected bills are estimates from past statements, not bills that arrived — say so.")


    def test_5_a_dollar_payment_is_converted_with_the_feeds_rate(self):
        self.send('call save_expenses {"expenses": [{"date": "%s", "merchant": "Coffee NYC", "amount": -50, '
                  '"currency": "USD"}, {"date": "%s", "merchant": "Bar Roma", "amount": -20, "currency": "EUR"}, '
                  '{"date": "%s", "merchant": "Forno Roma", "amount": -10, "currency": "EUR"}]}'
                  % ((datetime.date.today().isoformat(),) * 3))
        wait_for("the answer", lambda: self.panel.find("push button", name="Copy the answer"), 40)
        self.new_chat()
        today = datetime.date.today()
        before = set(self.tool_replies('"other_currencies"'))
        self.send('call spending {"from": "%s", "to": "%s"}'
                  % (today.isoformat(), (today + datetime.timedelta(days=1)).isoformat()))
        fresh = lambda: [r for r in self.tool_replies('"other_currencies"') if r not in before]  # noqa: E731
        wait_for("the spending reply", fresh, 40)
        reply = json.loads(fresh()[-1])
        # 20 + 10 euros and 50 dollars at 1.25 to the euro
        self.assertEqual(reply["spent"], 70)
        self.assertEqual(reply["other_currencies"], [])

    def test_6_a_subscription_is_kept_and_listed(self):
        due = (datetime.date.today() + datetime.timedelta(days=5)).isoformat()
        self.send('call add_subscription {"name": "Spotify", "amount": 10.99, "currency": "EUR", "next": "%s", '
                  '"period": "monthly"}' % due)
        wait_for("the answer", lambda: self.panel.find("push button", name="Copy the answer"), 40)
        kept, mode = self.data_file("subscriptions.json")
        self.assertEqual(mode, 0o600)
        self.assertEqual([s["name"] for s in kept["list"]], ["Spotify"])
        self.new_chat()
        self.send("call subscriptions {}")
        wait_for("the subscriptions card", lambda: self.panel.find("list item", contains="Spotify"), 40)
        self.shot("money-subscriptions")

    def test_7_find_subscriptions_over_an_imported_statement(self):
        self.send('call import_statement {"path": "%s"}' % self.monthly)
        wait_for("the spending card", lambda: self.panel.find("push button", name="Copy the answer"), 40)
        self.new_chat()
        self.send("call find_subscriptions {}")
        wait_for("the finder's reply", lambda: self.tool_replies('"kept_now"'), 40)
        # The pass after the import may have tracked it already; either way it is kept now.
        wait_for("Netflix in the list",
                 lambda: any(s["name"].lower().startswith("netflix") for s in self.data_file("subscriptions.json")[0]["list"]), 20)
        reply = json.loads(self.tool_replies('"kept_now"')[-1])
        self.assertEqual(reply["kept_now"], 2)


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    if len(sys.argv) > 1 and os.path.isdir(sys.argv[1]):
        SHOTS = sys.argv.pop(1)
    unittest.main(verbosity=2)
