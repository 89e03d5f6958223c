#!/usr/bin/python3
"""The dashboard's life page in the real mivel binary, used as a person would on a private
desktop: the mivel://money link opens the window on it; a statement chosen through "Add
statement" (the desktop's file chooser: a stand-in portal on the session bus) shows in the
spending card with its total; a balance typed in the forecast card shows in its left-after line
and in money_forecast; a password-locked statement (made with qpdf --encrypt) opens once its
password is typed on the page; the side chat answers over the page from the stand-in engine;
and a budget typed the Italian way in the budgets card ("1.234,56", after a typo it refuses in
words) moves the safe-to-spend amount to what the card's rules give; removing a statement asks
first and takes only its payments, another bank's staying as they were. The user writes numbers as
Italians do (the app's locale is it_IT). Read through AT-SPI, driven with xdotool; the ledger and
the settings file are checked with jq.

Usage: life_e2e.py MIVEL_BINARY"""
import datetime
import json
import math
import os
import subprocess
import sys
import time
import unittest

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import newuser  # noqa: E402
import panel_e2e  # noqa: E402  (its private desktop and AT-SPI helpers)
from panel_e2e import Desktop, Panel, extents, mivel_frame, nodes, wait_for  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
MIVEL = None
# The user writes numbers and dates the Italian way: the it_IT locale, built for the run into its
# own folder (LOCPATH, set up in setUpClass), as a user's system has it generated.
ENV = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb", "LANG": "it_IT.UTF-8",
       "LC_ALL": "it_IT.UTF-8"}
SETTINGS = os.path.join("config", "Mivan", "com.daliq.mivan.assistant.json")


def day(back):
    return (datetime.date.today().replace(day=1) + datetime.timedelta(days=back)).strftime("%d/%m/%Y")


# This month's payments: 45.20 + 3.50 + 29.90 out (78.60), a salary in; and two of last month's
# (112.40 + 58.00), from which the usual budgets come.
STATEMENT = "\n".join([
    "Data operazione;Data valuta;Descrizione;Importo;Divisa",
    "%s;%s;COOP LOMBARDIA;-112,40;EUR" % (day(-12), day(-12)),
    "%s;%s;ATM MILANO;-58,00;EUR" % (day(-12), day(-12)),
    "%s;%s;ESSELUNGA MILANO;-45,20;EUR" % (day(0), day(0)),
    "%s;%s;BAR ROSSI;-3,50;EUR" % (day(0), day(0)),
    "%s;%s;STIPENDIO ACME SRL;2100,00;EUR" % (day(0), day(0)),
    "%s;%s;TRENITALIA;-29,90;EUR" % (day(0), day(0)),
]) + "\n"
STATEMENT_PAYMENTS = 6
# Another bank's export with one payment of a year ago: what removing the first statement must
# leave as it is.
OTHER_STATEMENT = "\n".join([
    "Data operazione;Data valuta;Descrizione;Importo;Divisa",
    "%s;%s;LIBRERIA FELTRINELLI;-12,00;EUR" % (day(-400), day(-400)),
]) + "\n"


def text_pdf(lines):
    """A one-page PDF whose text is `lines` (Helvetica), with a correct cross-reference table."""
    content = "BT /F1 11 Tf 50 780 Td 14 TL " + " ".join(
        "(%s) Tj T*" % line.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") for line in lines) + " ET"
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
        "/Contents 4 0 R >>",
        "<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    out = "%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += "%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += "xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += "".join("%010d 00000 n \n" % o for o in offsets)
    out += "trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out.encode("latin-1")


def life_page():
    return mivel_frame(lambda frame: any(n.getRoleName() == "push button" and n.name == "Money" for n in nodes(frame)))


def shown(frame):
    for node in nodes(frame):
        box = extents(node)
        if box and box[2] > 0 and box[3] > 0 and box[0] > -10000:
            yield node, box


def find(role, name=None, contains=None, starts=None):
    frame = life_page()
    if frame is None:
        return None
    for node, _ in shown(frame):
        if node.getRoleName() != role:
            continue
        label = node.name or ""
        if name is not None and label != name:
            continue
        if contains is not None and contains not in label:
            continue
        if starts is not None and not label.startswith(starts):
            continue
        return node
    return None


def settled(lookup):
    """A check for wait_for: the node `lookup` gives once it is showing (not in a part made in the
    background) and stands where it stood at the last look, so a click lands on it."""
    last = []

    def check():
        node = lookup()
        if node is None or not node.getState().contains(pyatspi.STATE_SHOWING):
            last.clear()
            return None
        box = extents(node)
        if last and last[0] == box:
            return node
        last[:] = [box]
        return None
    return check


def spaced(text):
    """Qt writes money with no-break spaces: read as plain ones."""
    return (text or "").replace("\u00a0", " ").replace("\u202f", " ")


def rounded(value):
    """Halves away from zero, as the card rounds."""
    return int(math.floor(abs(value) + 0.5)) * (1 if value >= 0 else -1)


def inside(role, group, name=None, contains=None):
    """The first node of that role under the group whose name starts with `group` on the life page."""
    frame = life_page()
    if frame is None:
        return None
    for node in nodes(frame):
        if (node.name or "").startswith(group) and node.getRoleName() in ("panel", "grouping", "filler"):
            for child in nodes(node):
                if child.getRoleName() != role:
                    continue
                label = child.name or ""
                if (name is None or label == name) and (contains is None or contains in label):
                    return child
    return None


class LifeEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        d = cls.desktop
        locales = os.path.join(d.root, "locale")
        os.makedirs(locales)
        subprocess.run(["localedef", "-i", "it_IT", "-f", "UTF-8", os.path.join(locales, "it_IT.UTF-8")],
                       check=True, timeout=60, capture_output=True)
        ENV["LOCPATH"] = locales
        # The statements are kept outside Downloads: the app reads what lands there by itself and
        # says so in desktop notices, which stand over the window's top right corner, where "Add
        # statement" is, while they show (a click there closes the notice). This run adds them by
        # hand only.
        downloads = os.path.join(d.home, "Downloads")
        os.makedirs(downloads)
        folder = os.path.join(d.home, "Documenti", "banca")
        os.makedirs(folder)
        cls.statement = os.path.join(folder, "estratto.csv")
        with open(cls.statement, "w", encoding="utf-8") as f:
            f.write(STATEMENT)
        cls.other_statement = os.path.join(folder, "altra-banca.csv")
        with open(cls.other_statement, "w", encoding="utf-8") as f:
            f.write(OTHER_STATEMENT)
        # A PDF statement locked with a password, as banks send them.
        plain = os.path.join(d.root, "conto.pdf")
        with open(plain, "wb") as f:
            f.write(text_pdf(["Estratto conto", "%s FARMACIA CENTRALE 18,40" % day(0).replace("/", "/")]))
        cls.locked = os.path.join(folder, "conto-bloccato.pdf")
        subprocess.run(["qpdf", "--encrypt", "s3greto", "owner-pw", "256", "--", plain, cls.locked], check=True,
                       timeout=30)
        # The desktop's file chooser: a stand-in portal that answers with the files listed here.
        cls.answer = os.path.join(d.root, "chooser-answer")
        cls.portal_log = os.path.join(d.root, "portal.jsonl")
        d.start(["/usr/bin/python3", os.path.join(HERE, "standin_portal.py"), cls.answer, cls.portal_log],
                log=os.path.join(d.root, "portal.log"))
        cls.mivel_log = os.path.join(d.root, "mivel.log")
        cls.mivel, cls.user = newuser.ready(d, MIVEL, log=cls.mivel_log, env=ENV, consent=False, country=("Italy", "IT"))
        cls.panel = Panel()
        wait_for("the panel", lambda: cls.panel.find("text", name="Request"), 30)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def click(self, node):
        x, y, w, h = extents(node)
        self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")

    def choose(self, *paths):
        with open(self.answer, "w") as f:
            f.write("\n".join(paths) + "\n")

    def ledger(self, program):
        path = os.path.join(self.desktop.home, "data", "Mivan", "money.json")
        return subprocess.run(["jq", "-c", program, path], capture_output=True, text=True, timeout=10).stdout.strip()

    def asked(self):
        """How many times the file chooser was asked."""
        try:
            with open(self.portal_log) as f:
                return sum(1 for line in f if line.strip())
        except FileNotFoundError:
            return 0

    def add_statement(self, path):
        """Chooses the file through "Add statement": the button is clicked once it stands still,
        and again while the chooser hasn't been asked (a click can land on something over the
        window, or before the window takes input)."""
        self.choose(path)
        before = self.asked()
        self.user.click_until("the file chooser", lambda: find("push button", name="Add statement"),
                              lambda: self.asked() > before or None, timeout=10)

    def wait_landed(self, path):
        """Waits until the reading card of the statement at `path` has let go and its payments
        landed in the Money part (the next steps start once they have, else the landing takes the
        page back to Money)."""
        name = os.path.basename(path)

        def landed():
            frame = life_page()
            if frame is None:
                return None
            for node in nodes(frame):
                if node.name == name and node.getRoleName() in ("panel", "grouping", "filler"):
                    return None
            money = find("push button", name="Money")
            return money if money is not None and money.getState().contains(pyatspi.STATE_SELECTED) else None
        wait_for("the statement's payments to land", landed, 40)

    def test_1_the_link_opens_the_life_page(self):
        self.desktop.start([MIVEL, "mivel://money"], extra=ENV)
        frame = wait_for("the life page", life_page, 30)
        self.assertEqual(frame.name, "Life")
        wait_for("the statement drop card", lambda: find("label", name="Drop a bank statement or a receipt")
                 or find("static", name="Drop a bank statement or a receipt"), 20)
        self.assertIsNotNone(find("push button", name="Add statement"))

    def test_2_a_statement_added_shows_in_the_spending_card(self):
        wait_for("the life page", life_page, 30)
        self.add_statement(self.statement)
        # The spend line of the spending card names the month's total so far.
        line = wait_for("the spending card's total", lambda: find("image", starts="78,60\u00a0€"), 40)
        self.assertIn("by today", line.name)
        # The reading card shows what it found, lets go and lands the payments in the Money part.
        self.wait_landed(self.statement)
        with open(self.portal_log) as f:
            asked = json.loads(f.readlines()[-1])
        self.assertEqual(asked["title"], "Add statement")
        self.assertTrue(asked["multiple"])
        types = [p[1] for f in asked["filters"] for p in f[1] if p[0] == 1]
        self.assertIn("text/csv", types)
        self.assertIn("application/pdf", types)
        # The ledger holds the statement's payments, with the file as their source.
        self.assertEqual(self.ledger('[.[] | select(.source == "%s")] | length' % self.statement),
                         str(STATEMENT_PAYMENTS))

    def test_3_a_typed_balance_shows_left_after_and_in_money_forecast(self):
        # The part bar's button is clicked once it stands still, and again while the part isn't
        # chosen (a click can reach the window before it takes input back from the file chooser).
        bills = wait_for("the Bills part", settled(lambda: find("push button", name="Bills")), 20)
        self.click(bills)

        def bills_chosen():
            node = find("push button", name="Bills")
            if node is not None and node.getState().contains(pyatspi.STATE_SELECTED):
                return node
            if node is not None and time.monotonic() - clicked[0] > 2:
                self.click(node)
                clicked[0] = time.monotonic()
            return None
        clicked = [time.monotonic()]
        wait_for("the Bills part to be chosen", bills_chosen, 20)
        # The part's controls are clicked once it shows and its sections stand still: the hidden
        # parts are made in the background, and the bills section above the card loads on its own.
        self.click(wait_for("Set balance", settled(lambda: find("push button", name="Set balance")), 20))
        field = wait_for("the balance field", settled(lambda: find("text", name="Balance")), 10)
        self.click(field)
        self.desktop.xdotool("type", "--delay", "40", "1500")
        self.desktop.xdotool("key", "Return")
        left = wait_for("the left-after line", lambda: find("label", contains="left after this")
                        or find("static", contains="left after this"), 20)
        self.assertIn("1.500", left.name)
        self.assertIn("balance you set", left.name)
        # money_forecast answers with the typed balance, asked from the side chat over the page.
        self.click(wait_for("the side chat's tab", lambda: find("push button", name="Ask about Life"), 20))
        ask = wait_for("the side chat's field", lambda: find("text", starts="Ask about"), 20)
        self.click(ask)
        self.desktop.xdotool("type", "--delay", "20", 'call money_forecast {"days": 30}')
        self.desktop.xdotool("key", "Return")

        def forecast_result():
            for request in panel_e2e.engine_requests(self.desktop.engine_log):
                for message in request.get("body", {}).get("messages", []):
                    if message.get("role") == "tool" and "balance" in json.dumps(message):
                        return message
            return None
        result = json.dumps(wait_for("money_forecast's result", forecast_result, 40))
        self.assertIn("1500", result)
        # The drawer stays open over the page while it answers.
        self.assertIsNotNone(find("push button", name="Close (Esc)"))
        self.desktop.xdotool("key", "Escape")

    def test_4_a_locked_statement_opens_after_its_password(self):
        self.click(wait_for("the Money part", lambda: find("push button", name="Money"), 20))
        self.add_statement(self.locked)
        wait_for("the notice about the locked file", lambda: find("label", contains="is locked with a password"), 40)
        field = wait_for("the locked file's password field", lambda: find("password text"), 40)
        self.click(field)
        self.desktop.xdotool("type", "--delay", "40", "s3greto")
        self.desktop.xdotool("key", "Return")
        wait_for("its payment in the ledger",
                 lambda: self.ledger('[.[] | select(.merchant | test("FARMACIA"; "i"))] | length') == "1" or None, 40)
        # Its payee as the statement wrote it.
        self.assertEqual(self.ledger('[.[] | select(.merchant | test("FARMACIA"; "i")) | .merchant]'),
                         '["FARMACIA CENTRALE"]')
        # The spending card adds it: 78.60 + 18.40; the field and the notice are gone.
        wait_for("the new total", lambda: find("image", starts="97\u00a0€"), 30)
        self.assertIsNone(find("password text"))
        self.assertIsNone(find("label", contains="is locked with a password"))

    def stored(self, program):
        path = os.path.join(self.desktop.home, SETTINGS)
        return subprocess.run(["jq", "-c", program, path], capture_output=True, text=True, timeout=10).stdout.strip()

    def scroll_to(self, finder):
        """Scrolls the life page with the wheel until the control is inside its window."""
        for _ in range(40):
            frame = life_page()
            node = finder()
            if frame is not None and node is not None:
                fx, fy, fw, fh = extents(frame)
                x, y, w, h = extents(node)
                if y >= fy + 60 and y + h <= fy + fh - 4:
                    return node
                button = "5" if y + h > fy + fh - 4 else "4"
                self.desktop.xdotool("mousemove", str(fx + fw // 2), str(fy + fh // 2), "click", button)
            time.sleep(0.3)
        raise AssertionError("couldn't scroll to the control")

    def expected_safe(self, own):
        """Safe to spend worked out by the card's rules from the ledger the app wrote, with the
        user's own budgets `own` (category → amount): the month's budgets (the own ones, else the
        usual of the three months before: their spending over the months since the first of it,
        rounded up to tens), less what went out this month, over the days left in it today
        included. No bills are due for this user. Returns (budgets, spent, daily, days left, the
        rows' budgets by category)."""
        records = json.loads(self.ledger('[.[] | {amount, currency, category, date}]'))
        today = datetime.date.today()
        month_start = today.replace(day=1)
        next_month = (month_start + datetime.timedelta(days=32)).replace(day=1)
        back = month_start
        for _ in range(3):
            back = (back - datetime.timedelta(days=1)).replace(day=1)
        spent, earlier, first = 0.0, {}, {}
        for r in records:
            when = datetime.datetime.fromtimestamp(r["date"]).date()
            if r["amount"] >= 0 or r["category"] in ("transfers", "income") or r["currency"] not in ("€", "EUR"):
                continue
            if month_start <= when <= today:
                spent += -r["amount"]
            elif back <= when < month_start:
                earlier[r["category"]] = earlier.get(r["category"], 0.0) - r["amount"]
                first[r["category"]] = min(first.get(r["category"], when), when)
        rows = dict(own)
        for category, total in earlier.items():
            if category in rows:
                continue
            months = (month_start.year - first[category].year) * 12 + month_start.month - first[category].month
            rows[category] = math.ceil(round(total / max(1, min(3, months)) / 10, 9)) * 10
        budget = sum(rows.values())
        days = max(1, (next_month - today).days)
        return budget, spent, rounded(max(0.0, (budget - spent) / days)), days, rows

    def test_5_a_typed_budget_moves_safe_to_spend(self):
        """The user types a monthly budget the Italian way in the budgets card; safe to spend moves
        by the card's rules, and the budget is kept in the settings as typed, in euros."""
        from babel.dates import get_month_names
        from babel.numbers import format_decimal
        self.click(wait_for("the Money part", lambda: find("push button", name="Money"), 20))
        card = "Safe to spend today"
        budget, spent, daily, days, rows = self.expected_safe({})
        month = get_month_names("wide", locale="it_IT")[datetime.date.today().month]

        def euro(amount):
            """An amount as the app writes euros in Italian, by babel: "1.234,56 €"."""
            return format_decimal(amount, locale="it_IT") + " €"

        # What the card says now, over AT-SPI: the daily amount as one sentence with its line, and
        # its three figures.
        line = "a day for the %d days left in %s" % (days, month)
        said = wait_for("the daily amount", lambda: inside("label", card, contains=" a day"), 40)
        self.assertEqual(spaced(said.name), euro(daily) + " " + line)
        for label, value in (("Budgets this month", "+" + euro(rounded(budget))),
                             ("Spent so far", "\u2212" + euro(rounded(spent))),
                             ("Bills still to come", "\u2212" + euro(0))):
            wait_for(label, lambda: inside("label", card, contains=label + ":"), 10)
            self.assertEqual(spaced(inside("label", card, contains=label + ":").name), label + ": " + value)
        # The budgets card's first row is the largest usual budget: a button that opens its editor.
        titles = {"groceries": "Groceries", "eatingOut": "Eating out", "delivery": "Delivery",
                  "transport": "Transport", "travel": "Travel", "shopping": "Shopping",
                  "subscriptions": "Subscriptions", "bills": "Bills", "health": "Health",
                  "entertainment": "Fun", "cash": "Cash", "other": "Other"}
        order = list(titles)
        category = sorted(rows, key=lambda c: (-rows[c], order.index(c)))[0]
        title = titles[category]
        group = "Budgets for "
        row = lambda: inside("push button", group, contains=title + ": ")  # noqa: E731
        wait_for("the %s budget's row" % title, row, 20)
        self.assertIn(" of " + euro(rows[category]), spaced(row().name))
        self.click(self.scroll_to(row))
        editor = "Monthly budget for " + title.lower()
        field = lambda: find("text", name=editor)  # noqa: E731
        wait_for("the budget's field", field, 10)
        # The editor opens with the usual budget in it, and the keyboard on the field.
        wait_for("the field's focus", lambda: field().getState().contains(pyatspi.STATE_FOCUSED) or None, 10)
        self.assertEqual(field().queryText().getText(0, -1), str(rows[category]))
        # The editor's Save sits at its right, past the field, inside the window.
        save = find("push button", name="Save")
        fx, fy, fw, fh = extents(field())
        sx, sy, sw, sh = extents(save)
        wx, wy, ww, wh = extents(life_page())
        self.assertGreater(sx, fx + fw)
        self.assertLessEqual(sy + sh, wy + wh)
        # A typo is refused in words and nothing is kept.
        self.desktop.xdotool("key", "ctrl+a", "BackSpace")
        self.desktop.xdotool("type", "--delay", "40", "1.234.56")
        self.desktop.xdotool("key", "Return")
        refusal = wait_for("the refusal", lambda: find("alert"), 10)
        self.assertEqual(spaced(refusal.name),
                         "\u201c1.234.56\u201d isn't an amount: type it the way you write money, like 1.234,50.")
        self.assertEqual(self.stored('.["life.budgets"]'), "null")
        # Typed as Italians write it.
        self.desktop.xdotool("key", "ctrl+a", "BackSpace")
        self.desktop.xdotool("type", "--delay", "40", "1.234,56")
        self.desktop.xdotool("key", "Return")
        wait_for("the editor to close", lambda: find("text", name=editor) is None or None, 10)
        wait_for("the budget stored", lambda: self.stored('.["life.budgets"]') != "null" or None, 10)
        self.assertEqual(json.loads(self.stored('.["life.budgets"]')),
                         {category: {"amount": 1234.56, "currency": "EUR"}})
        # Safe to spend moves to what the rules give with that budget.
        budget, spent, moved, days, rows = self.expected_safe({category: 1234.56})
        self.assertNotEqual(moved, daily)
        wait_for("the new daily amount",
                 lambda: spaced((inside("label", card, contains=" a day") or said).name) == euro(moved) + " " + line
                 or None, 20)
        self.assertEqual(spaced(inside("label", card, contains="Budgets this month:").name),
                         "Budgets this month: +" + euro(rounded(budget)))
        self.assertIn(" of 1.234,56 €", spaced(inside("push button", group, contains=title + ": ").name))
        # Opened again, the editor holds the budget to the cent: Return keeps it as it is.
        self.click(self.scroll_to(row))
        wait_for("the budget's field", lambda: field() and field().getState().contains(pyatspi.STATE_FOCUSED) or None, 10)
        self.assertEqual(field().queryText().getText(0, -1), "1234,56")
        self.desktop.xdotool("key", "Return")
        wait_for("the editor to close", lambda: find("text", name=editor) is None or None, 10)
        time.sleep(1)
        self.assertEqual(json.loads(self.stored('.["life.budgets"]')),
                         {category: {"amount": 1234.56, "currency": "EUR"}})

    def test_6_removing_a_statement_asks_and_removes_only_its_payments(self):
        # Another bank's statement is added first, so that another source is in the ledger
        # whatever the runs before left there.
        self.click(wait_for("the Money part", lambda: find("push button", name="Money"), 20))
        self.add_statement(self.other_statement)
        wait_for("the other statement's payment in the ledger",
                 lambda: self.ledger('[.[] | select(.source == "%s")] | length' % self.other_statement) == "1" or None,
                 40)
        self.wait_landed(self.other_statement)
        others = json.loads(self.ledger('[.[] | select(.source != "%s")]' % self.statement))
        self.assertIn("LIBRERIA FELTRINELLI", [p["merchant"] for p in others])
        self.click(wait_for("the Payments part", lambda: find("push button", name="Payments"), 20))
        name = os.path.basename(self.statement)
        self.click(wait_for("the statement's remove button",
                            lambda: find("push button", name="Remove the payments of " + name), 20))
        # Nothing is removed before the user says so.
        self.assertEqual(self.ledger('[.[] | select(.source == "%s")] | length' % self.statement),
                         str(STATEMENT_PAYMENTS))
        self.click(wait_for("the confirmation",
                            lambda: find("push button", name="Remove %d payments" % STATEMENT_PAYMENTS), 10))
        wait_for("the payments to go", lambda: self.ledger('[.[] | select(.source == "%s")] | length'
                                                           % self.statement) == "0" or None, 20)
        # Only that statement's payments went; the ledger is still valid JSON with every other
        # payment in it as it was, the other statement's with its payee as the statement wrote it.
        self.assertEqual(json.loads(self.ledger('.')), others)
        wait_for("the statement to leave the list",
                 lambda: find("push button", name="Remove the payments of " + name) is None or None, 20)


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    panel_e2e.MIVEL = MIVEL
    unittest.main(verbosity=2)
