#!/usr/bin/python3
"""The dashboard's today page in the real mivel binary, as a new user sees it on a private
desktop: a calendar folder holding today's events (written with python3-icalendar, one of them in
New York's zone; khal reads them) and a todoman to-do, allowed in Settings › General; the
mivel://dashboard?section=today link opens the page, which shows the events on the user's clock
(the New York one also in its own time); Plan my day, Add to calendar clicked twice, then Undo:
khal lists the planned block once, then not at all; the timeline's focus offer, Block it clicked
twice, then Undo: khal lists one Focus event, then none, and the offer is back; the to-do's Done in
the needs-you card (under a travel warning and above a return), then the card's Undo clicked where
it shows: todoman lists the to-do done, then open again, and its row is back; Done again and a
click where Undo was once its eight seconds are over: the warning hasn't slid up under the
pointer, so no trips page opens, and the to-do stays done; a call with a meeting link written into
the folder 20 minutes ahead counts down and offers Join, and the pointer on it shows its card.
The warning and the return come as a user's do: the user says yes to mail reading, and the
stand-in local engine reads a booking mail for a flight to Lisbon and a delivered Zalando order
with the day to send it back by; the user picks a German passport in Settings › Life, marks the
order "I might return it" on the life page's Orders part, then quits Mivel and starts it again,
and the entry check asks the stand-in AI about Portugal and keeps its answer.
Read through AT-SPI, driven with xdotool.

The app runs in a fixed-offset zone where it is now nine o'clock, so the working day has free
time and its best stretch ahead whatever hour and minute the test runs at.

Usage: today_e2e.py MIVEL_BINARY"""
import datetime
import json
import os
import time
import subprocess
import sys
import unittest
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import newuser  # noqa: E402
import panel_e2e  # noqa: E402
from panel_e2e import Desktop, Panel, extents, mivel_frame, nodes, wait_for  # noqa: E402
from mail_e2e import write_mail  # noqa: E402

from icalendar import Calendar, Event  # noqa: E402

MIVEL = None
ENV = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb"}
TODO = "Write the quarterly report"


def morning_zone():
    """A fixed-offset zone ("Etc/GMT-3" is UTC+3) in which the hour now is 9, and its offset: the day's
    best stretch for focus (10:45 on a free morning) is still ahead whatever minute the test starts at."""
    hour = datetime.datetime.now(datetime.timezone.utc).hour
    offset = (9 - hour + 12) % 24 - 12  # -12 .. 11
    if offset == -12:
        offset = 12
    name = "Etc/GMT" if offset == 0 else "Etc/GMT%+d" % -offset
    return name, datetime.timezone(datetime.timedelta(hours=offset))


def write_event(folder, title, start, minutes, tzid=None, **extra):
    """One event file; with `tzid`, `start` is that zone's wall clock, written with its TZID."""
    uid = str(uuid.uuid4())
    end = start + datetime.timedelta(minutes=minutes)
    if tzid:
        fmt = "%Y%m%dT%H%M%S"
        text = ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//today e2e//\r\nBEGIN:VEVENT\r\nUID:%s\r\n"
                "DTSTAMP:20260101T000000Z\r\nSUMMARY:%s\r\nDTSTART;TZID=%s:%s\r\nDTEND;TZID=%s:%s\r\n"
                "END:VEVENT\r\nEND:VCALENDAR\r\n" % (uid, title, tzid, start.strftime(fmt), tzid, end.strftime(fmt)))
        data = text.encode()
    else:
        cal = Calendar()
        cal.add("prodid", "-//today e2e//")
        cal.add("version", "2.0")
        event = Event()
        event.add("uid", uid)
        event.add("summary", title)
        event.add("dtstart", start.astimezone(datetime.timezone.utc))
        event.add("dtend", end.astimezone(datetime.timezone.utc))
        event.add("dtstamp", datetime.datetime.now(datetime.timezone.utc))
        for key, value in extra.items():
            event.add(key, value)
        cal.add_component(event)
        data = cal.to_ical()
    with open(os.path.join(folder, uid + ".ics"), "wb") as f:
        f.write(data)


def stored_json(path):
    """What the app keeps in a data file, read loosely: {} before it is written."""
    try:
        with open(path) as f:
            value = json.load(f)
    except (OSError, ValueError):
        return {}
    return value if isinstance(value, dict) else {}


def order(data, number):
    """The kept order with that number; None before it is kept."""
    kept = stored_json(os.path.join(data, "orders.json")).get("list", [])
    return next((o for o in kept if o.get("number") == number), None)


def dashboard():
    return mivel_frame(lambda frame: any(n.getRoleName() == "page tab list" and n.name == "Dashboard pages"
                                         for n in nodes(frame)))


def shown(frame, role=None, contains=None, name=None):
    for node in nodes(frame):
        box = extents(node)
        if not box or box[2] <= 0 or box[3] <= 0 or box[0] < -10000:
            continue
        if role and node.getRoleName() != role:
            continue
        if name is not None and node.name != name:
            continue
        if contains is not None and contains not in (node.name or ""):
            continue
        return node
    return None


class TodayEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = d = Desktop()
        home = d.home
        cls.zone, cls.tz = morning_zone()
        cls.calendars = os.path.join(home, "data/calendars")
        cls.calendar = os.path.join(cls.calendars, "personal")
        os.makedirs(cls.calendar)
        with open(os.path.join(cls.calendar, "displayname"), "w") as f:
            f.write("Personal\n")
        cls.env = dict(d.env, TZ=cls.zone)
        now = datetime.datetime.now(cls.tz)
        base = now.replace(minute=0, second=0, microsecond=0)
        # On a whole hour between one and three hours after the page is first read: the set-up
        # takes minutes, so a run that starts at 9:58 reaches the page after ten, when an 11:00
        # standup would be "in 58 min".
        cls.standup = base + datetime.timedelta(hours=2 if now.minute < 30 else 3)
        write_event(cls.calendar, "Team standup", cls.standup, 30, location="https://meet.google.com/abc-defg-hij")
        # At 15:00 on the user's clock, written on New York's; when the user's zone is New York's
        # offset (at 14:00 UTC in winter), on Tokyo's, so that the two clocks differ.
        import zoneinfo
        cls.call = base.replace(hour=15)
        cls.city, cls.city_zone = "New York", zoneinfo.ZoneInfo("America/New_York")
        if cls.call.astimezone(cls.city_zone).utcoffset() == cls.call.utcoffset():
            cls.city, cls.city_zone = "Tokyo", zoneinfo.ZoneInfo("Asia/Tokyo")
        cls.call_title = "Call with the %s office" % cls.city
        write_event(cls.calendar, cls.call_title, cls.call.astimezone(cls.city_zone).replace(tzinfo=None), 45,
                    tzid=cls.city_zone.key)
        cls.khal_conf = os.path.join(home, "khal.conf")
        with open(cls.khal_conf, "w") as f:
            f.write("[calendars]\n[[personal]]\npath = %s\n[locale]\nlocal_timezone = %s\n"
                    "default_timezone = %s\ntimeformat = %%H:%%M\ndateformat = %%Y-%%m-%%d\n"
                    "longdateformat = %%Y-%%m-%%d\ndatetimeformat = %%Y-%%m-%%d %%H:%%M\n"
                    "longdatetimeformat = %%Y-%%m-%%d %%H:%%M\n[default]\ndefault_calendar = personal\n"
                    % (cls.calendar, cls.zone, cls.zone))
        cls.todo_conf = os.path.join(home, "todoman.py")
        with open(cls.todo_conf, "w") as f:
            f.write('path = "%s/*"\ndate_format = "%%Y-%%m-%%d"\ntime_format = "%%H:%%M"\n'
                    'default_list = "personal"\ndefault_due = 0\n' % cls.calendars)
        subprocess.run(["todoman", "--config", cls.todo_conf, "new", "-l", "personal", TODO], env=cls.env,
                       check=True, capture_output=True, timeout=60)
        # Above the to-do in the card, a travel warning whose row opens the trips page; below it, a
        # return. The mail the app reads: a booking of a flight to Lisbon in five days, and a
        # Zalando order delivered three days ago that may go back within a week.
        mail = os.path.join(home, "Mail")
        utc_now = datetime.datetime.now(datetime.timezone.utc)
        day = (utc_now.date() + datetime.timedelta(days=5)).isoformat()
        write_mail(os.path.join(mail, "personal/INBOX"), "TAP Air Portugal <booking@flytap.example>",
                   "Your flight to Lisbon", 1,
                   body="Thank you for flying with us.\n\nBooking reference QX7TRP\n"
                   "Flight TP 841 from FCO to LIS departs %sT12:00 arrives %sT13:55\n" % (day, day))
        back_by = (utc_now.date() + datetime.timedelta(days=4)).isoformat()
        write_mail(os.path.join(mail, "personal/INBOX"), "Zalando <service@zalando.example>",
                   "Your order has arrived", 3,
                   body="Your order ZA-48213 from Zalando was delivered.\n\nNot right? Return by %s.\n" % back_by)
        with open(os.path.join(home, ".notmuch-config"), "w") as f:
            f.write("[database]\npath=%s\n[user]\nname=Me\nprimary_email=me@example.org\n"
                    "[new]\ntags=unread;inbox;\n" % mail)
        subprocess.run(["notmuch", "new", "--quiet"], env=cls.env, check=True, timeout=60)
        data = os.path.join(home, "data/Mivan")
        log = os.path.join(d.root, "mivel.log")
        cls.mivel, user = newuser.ready(d, MIVEL, log=log, env={"TZ": cls.zone}, consent=True,
                                        calendars=cls.calendars, reminders=True)
        cls.user = user
        wait_for("the flight kept", lambda: [t for t in newuser.json_list(os.path.join(data, "mail-trips.json"))
                                             if t.get("number") == "TP 841"] or None, 180)
        wait_for("the order kept", lambda: order(data, "ZA-48213"), 180)
        # Settings › Life › Entry rules: the passport the visa check reads, picked in its list by
        # its first letter.
        title = user.open_settings("life")
        window = wait_for(title, lambda: newuser.find("frame", name=title), 20)
        passport = lambda: user.scroll_within(  # noqa: E731
            window, lambda: newuser.find("combo box", name="Passport", window=title), title, notches=3, pause=0.3)
        user.click(user.settled(passport))
        d.xdotool("key", "Escape")
        # Each "g" moves the choice to the next country of that letter, which the app keeps at
        # once: the next key waits for that, so that a slow machine doesn't run past Germany (a
        # key the list didn't take is typed again).
        kept = lambda: user.stored().get("life.passport")  # noqa: E731
        for _ in range(12):
            before = kept()
            if before == "DE":
                break
            d.xdotool("key", "g")
            try:
                wait_for("the next country", lambda: kept() not in (None, before) or None, 10)
            except AssertionError:
                pass
        wait_for("Germany chosen", lambda: user.stored_is("life.passport", "DE"), 15)
        user.close_settings()
        # The order on the life page's Orders part: its "Return?" menu, "I might return it".
        user.open_link("mivel://dashboard?section=life&focus=orders")
        frame = wait_for("the dashboard window", dashboard, 30)
        menu = lambda: user.scroll_within(  # noqa: E731
            frame, lambda: shown(dashboard(), role="push button", name="Return?"), "the dashboard", top=0, bottom=10,
            notches=3, pause=0.3)
        might = lambda: newuser.find("menu item", name="I might return it")  # noqa: E731
        user.click_until("the return menu", menu, might, 15)
        user.click_until("might return kept", might,
                         lambda: (order(data, "ZA-48213") or {}).get("mightReturn") is True or None, 15)
        user.close_window(frame.name)
        # Quit and start again: the entry check, run at a start, asks the stand-in AI about the
        # chosen passport and keeps what it says.
        user.quit(cls.mivel)
        cls.mivel = user.start(os.path.join(d.root, "mivel-again.log"))
        wait_for("the entry answer kept", lambda: "DE>PT>visit" in stored_json(os.path.join(data, "visas.json")) or None,
                 180)
        cls.panel = Panel()
        wait_for("the panel", lambda: cls.panel.find("text", name="Request"), 30)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def khal_today(self):
        return subprocess.run(["khal", "-c", self.khal_conf, "list", "today", "1d"], env=self.env, check=True,
                              capture_output=True, text=True, timeout=60).stdout

    def click(self, node):
        """Clicks the node, first scrolling the page with the wheel, as a user would, while it lies
        past the window's edge."""
        node = self.user.scroll_within(dashboard(), lambda: node, "the dashboard", top=0, bottom=10, notches=3,
                                       pause=0.5)
        x, y, w, h = extents(node)
        self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")

    def test_1_the_link_opens_the_day(self):
        # khal reads the day as written.
        listed = self.khal_today()
        self.assertIn("Team standup", listed)
        self.assertIn("15:00-15:45 " + self.call_title, listed)
        self.desktop.start([MIVEL, "mivel://dashboard?section=today"], extra=ENV)
        frame = wait_for("the dashboard window", dashboard, 30)
        self.assertEqual(frame.name, "Mivel")  # the today page's title
        standup = wait_for("the standup on the timeline", lambda: shown(dashboard(), contains="Team standup,"), 30)
        self.assertIn(self.standup.strftime("%H:%M") + "\u2013", standup.name)
        self.assertRegex(standup.name, r"in [12] h")
        # The call on the user's clock and on the office's.
        call = wait_for("the office call", lambda: shown(dashboard(), contains=self.call_title + ","), 10)
        office_time = self.call.astimezone(self.city_zone)
        self.assertIn("15:00\u201315:45 (%s " % office_time.strftime("%H:%M"), call.name)
        self.assertIsNotNone(shown(dashboard(), role="heading", name="Needs you"))
        self.assertIsNone(shown(dashboard(), contains="isn't in Mivel yet"))
        # A stat card per section, each a button; the work card compares today's focus.
        work = wait_for("the work card", lambda: shown(dashboard(), role="push button", contains="Focus today"), 20)
        self.assertTrue(work.name.startswith("Focus today, "), work.name)

    def test_2_plan_add_twice_undo(self):
        frame = wait_for("the dashboard window", dashboard, 30)
        self.click(wait_for("Plan my day", lambda: shown(dashboard(), role="push button", name="Plan my day"), 20))
        add = wait_for("Add to calendar", lambda: shown(dashboard(), role="push button", name="Add to calendar"), 15)
        x, y, w, h = extents(add)
        self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "--repeat", "2", "--delay", "80", "1")
        undo = wait_for("Undo", lambda: shown(dashboard(), role="push button", name="Undo"), 15)
        wait_for("the planned block in khal", lambda: TODO in self.khal_today() or None, 15)
        self.assertEqual(self.khal_today().count(TODO), 1, self.khal_today())
        planned = [name for name in os.listdir(self.calendar) if name.endswith(".ics")
                   and "mivel://plan/" in open(os.path.join(self.calendar, name)).read().replace("\r\n ", "")]
        self.assertEqual(len(planned), 1)
        self.assertTrue(frame)
        self.click(undo)
        wait_for("the block gone from khal", lambda: TODO not in self.khal_today() or None, 15)
        wait_for("Add to calendar again", lambda: shown(dashboard(), role="push button", name="Add to calendar"), 15)

    def test_3_block_it_then_undo(self):
        # With no focus block on the calendar the timeline offers the day's best stretch.
        wait_for("the dashboard window", dashboard, 30)
        offer = wait_for("the focus offer", lambda: shown(dashboard(), contains="Suggestion: Your best stretch for focus"), 20)
        self.assertIn("estimated from a typical day", offer.name)
        wait_for("Block it", lambda: shown(dashboard(), role="push button", name="Block it"), 15)
        # The page may still be laying out what arrived after it showed, and the offer may sit
        # below the window's edge: scroll to it as a user would, then click where it stays.
        block = self.user.scroll_within(dashboard(), lambda: shown(dashboard(), role="push button", name="Block it"),
                                        "the dashboard", top=0, bottom=10, notches=3, pause=0.5)
        x, y, w, h = extents(block)
        self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "--repeat", "2", "--delay", "80", "1")
        wait_for("the focus block in khal", lambda: "Focus" in self.khal_today() or None, 15)
        # The block just written shows on the timeline (the folder's change reloads the page).
        wait_for("the block on the timeline", lambda: shown(dashboard(), contains="Focus,"), 15)
        try:
            wait_for("the result", lambda: shown(dashboard(), contains="Added focus time to your calendar"), 15)
        except AssertionError:
            print([(n.getRoleName(), n.name, extents(n)) for n in nodes(dashboard()) if n.name and "ocus" in n.name])
            raise
        self.assertEqual(self.khal_today().count("Focus"), 1, self.khal_today())
        self.assertIsNone(shown(dashboard(), role="push button", name="Block it"))
        undo = wait_for("Undo", lambda: shown(dashboard(), role="push button", name="Undo"), 15)
        self.click(undo)
        try:
            wait_for("the focus block gone from khal", lambda: "Focus" not in self.khal_today() or None, 15)
        except AssertionError:
            print([(n.getRoleName(), n.name, extents(n)) for n in nodes(dashboard())
                   if n.name and ("Undo" in n.name or "ocus" in n.name or "didn" in n.name)])
            raise
        wait_for("the offer again", lambda: shown(dashboard(), role="push button", name="Block it"), 15)

    def pending_todos(self):
        return subprocess.run(["todoman", "--config", self.todo_conf, "--porcelain", "list"], env=self.env, check=True,
                              capture_output=True, text=True, timeout=60).stdout

    def need_row(self, title):
        return next((n for n in nodes(dashboard()) if (n.name or "").startswith(title + ", ") and extents(n)
                     and extents(n)[2] > 0), None)

    def click_done_on_the_todo(self):
        """The to-do's Done in the needs-you card, under the travel warning; todoman has it done."""
        row = wait_for("the to-do in Needs you", lambda: self.need_row(TODO), 20)
        warning = wait_for("the travel warning in Needs you", lambda: self.need_row("Test entry permit for Lisbon"), 20)
        self.assertLess(extents(warning)[1], extents(row)[1], "the warning heads the card")
        self.assertIsNotNone(self.need_row("Return Zalando"))
        rx, ry, rw, rh = extents(row)
        try:
            done = wait_for("its Done", lambda: next((n for n in nodes(dashboard()) if n.getRoleName() == "push button"
                                                      and n.name == "Done" and extents(n)
                                                      and ry <= extents(n)[1] + extents(n)[3] // 2 <= ry + rh), None), 15)
        except AssertionError:
            print(row.name, extents(row), [(n.getRoleName(), n.name, extents(n)) for n in nodes(dashboard())
                                           if n.getRoleName() == "push button" and extents(n)])
            raise
        self.click(done)
        wait_for("the to-do done in todoman", lambda: TODO not in self.pending_todos() or None, 15)
        wait_for("the needs-you Undo", lambda: shown(dashboard(), role="push button", name="Undo"), 15)
        # Where the bar settles once it has come in.
        return self.user.settled(lambda: shown(dashboard(), role="push button", name="Undo"), "the needs-you Undo")

    def test_4_done_then_undo_in_needs_you(self):
        # The to-do's Done in the needs-you card, then the card's Undo: todoman has the to-do
        # done, then open again, and the row is back.
        wait_for("the dashboard window", dashboard, 30)
        self.assertIn(TODO, self.pending_todos())
        undo = self.click_done_on_the_todo()
        self.desktop.screenshot(os.path.join(self.desktop.root, "needs-undo.png"))
        self.click(undo)
        try:
            wait_for("the to-do open again in todoman", lambda: TODO in self.pending_todos() or None, 15)
        except AssertionError:
            print([(n.getRoleName(), n.name, extents(n)) for n in nodes(dashboard())
                   if n.getRoleName() in ("push button", "button") and extents(n)])
            raise
        wait_for("the to-do's row again", lambda: self.need_row(TODO), 15)

    def test_5_a_click_on_undo_after_its_time_opens_nothing(self):
        # Done again, and the pointer waits on Undo until the bar's eight seconds are over: the
        # travel warning doesn't slide up into the bar's place under the pointer, so the click
        # meant for Undo doesn't open the trips page and the to-do stays done. Off the card, the
        # rows under it move up.
        wait_for("the dashboard window", dashboard, 30)
        undo = self.click_done_on_the_todo()
        x, y, w, h = extents(undo)
        ux, uy = x + w // 2, y + h // 2
        self.desktop.xdotool("mousemove", str(ux), str(uy))
        wait_for("the bar gone", lambda: shown(dashboard(), role="push button", name="Undo") is None or None, 15)
        time.sleep(1.5)
        self.desktop.xdotool("click", "1")
        time.sleep(2)
        self.desktop.screenshot(os.path.join(self.desktop.root, "needs-late-click.png"))
        self.assertEqual(dashboard().name, "Mivel", "the click opened another page")
        warning = self.need_row("Test entry permit for Lisbon")
        self.assertIsNotNone(warning)
        self.assertGreater(extents(warning)[1], uy, "the warning moved up under the pointer")
        self.assertNotIn(TODO, self.pending_todos())
        # The pointer leaves the card: the done to-do, held greyed in its place until then, goes,
        # and the return under it moves up into its place.
        below = self.need_row("Return Zalando")
        self.assertIsNotNone(below)
        by = extents(below)[1]
        fx, fy, fw, fh = extents(dashboard())
        self.desktop.xdotool("mousemove", str(fx + fw // 2), str(fy + 60))
        def moved_up():
            # The row is read again each turn: while the list lays itself out anew a row can be
            # gone for a moment, or have no place yet.
            row = self.need_row("Return Zalando")
            box = extents(row) if row is not None else None
            return (box is not None and box[1] < by) or None
        wait_for("the return moved up", moved_up, 10)

    def test_6_a_call_within_the_hour_offers_join(self):
        # A call with a meeting link written into the calendar folder 20 minutes from now, long
        # enough for its block to hold Join under its times: the folder's change reloads the page,
        # the call is the next event, counts down and offers Join; the pointer on its block shows
        # its card, which says it is a video call.
        wait_for("the dashboard window", dashboard, 30)
        start = (datetime.datetime.now(self.tz) + datetime.timedelta(minutes=20)).replace(second=0, microsecond=0)
        write_event(self.calendar, "Design review", start, 75, location="https://meet.google.com/rev-iewd-sgn")
        review = wait_for("the review on the timeline", lambda: shown(dashboard(), contains="Design review,"), 30)
        self.assertIn(start.strftime("%H:%M") + "\u2013", review.name)
        self.assertRegex(review.name, r", in (1[0-9]|20) min")
        review = self.user.scroll_within(dashboard(), lambda: shown(dashboard(), contains="Design review,"),
                                         "the dashboard", top=0, bottom=10, notches=3, pause=0.5)
        bx, by, bw, bh = extents(review)
        try:
            join = wait_for("Join on the review", lambda: next(
                (n for n in nodes(dashboard()) if n.getRoleName() == "push button" and n.name == "Join" and extents(n)
                 and bx <= extents(n)[0] and extents(n)[1] + extents(n)[3] <= by + bh + 1), None), 15)
        except AssertionError:
            print(review.name, (bx, by, bw, bh), [(n.getRoleName(), n.name, extents(n)) for n in nodes(dashboard())
                                                  if n.name and "Join" in n.name])
            raise
        self.assertGreater(extents(join)[1], by + 20, "Join stands under the title and the times")
        self.desktop.xdotool("mousemove", str(bx + bw // 2), str(by + 6))
        self.desktop.xdotool("mousemove", str(bx + bw // 2 + 2), str(by + 8))
        try:
            card = wait_for("the review's card", lambda: shown(dashboard(), role="tool tip", contains="Design review, "), 10)
        except AssertionError:
            self.desktop.screenshot(os.path.join(self.desktop.root, "review-card.png"))
            print(self.desktop.root, [(n.getRoleName(), n.name, extents(n)) for n in nodes(dashboard())
                                      if n.name and ("review" in n.name.lower() or "call" in n.name.lower())])
            raise
        self.assertIn(start.strftime("%H:%M") + "\u2013", card.name)
        self.assertIn(" \u00b7 1 h 15", card.name)
        self.assertTrue(card.name.endswith(", Video call"), card.name)

if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    panel_e2e.MIVEL = MIVEL
    unittest.main(verbosity=2)
