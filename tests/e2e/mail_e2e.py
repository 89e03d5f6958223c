#!/usr/bin/python3
"""The mail views in the real mivel binary on a private desktop: a Maildir of two accounts
(written with Python's email package) indexed by notmuch in the test's home; the settings
window's Mail tab says the store can be read and lists both accounts; switching one off writes
"mail.skippedAccounts"; the consent window, opened by its link, lists the accounts and records
the user's yes, and the Mail tab follows it (its pause switch shows, and once paused the status
line says "Reading is paused"). The app starts as a new user's (see newuser.py), then again: the
question opens by itself at a launch after the first. With GNOME Keyring and curl present, Gmail connects directly through the real sign-in
against a loopback Google (tests/e2e/fake_google.py), curl standing in for the browser. Driven
through AT-SPI and the mouse, like a user.

Usage: mail_e2e.py MIVEL_BINARY"""
import email.message
import email.utils
import json
import mailbox
import shutil
import os
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from panel_e2e import Desktop, extents, wait_for  # noqa: E402
from backup_e2e import WindowControls, find, windows  # noqa: E402
import newuser  # noqa: E402

MIVEL = None
SETTINGS = "config/Mivan/com.daliq.mivan.assistant.json"
CONSENT = "Let your AI read everything?"
SETTINGS_TAB = "Mail \u2014 Mivel"
AI_TAB = "AI \u2014 Mivel"


def write_mail(folder, sender, subject, days_ago, body=None):
    os.makedirs(os.path.dirname(folder), exist_ok=True)
    box = mailbox.Maildir(folder, create=True)
    message = email.message.EmailMessage()
    message["From"] = sender
    message["To"] = "me@example.org"
    message["Subject"] = subject
    message["Date"] = email.utils.formatdate(time.time() - days_ago * 86400)
    message["Message-ID"] = email.utils.make_msgid(domain="example.org")
    message.set_content(body if body is not None else "Hello from %s.\n" % sender)
    box.add(message)


class MailApp(WindowControls):
    """What both mail runs do with the app: end it, read its settings, find and click windows."""

    def tearDown(self):
        if os.environ.get("MIVEL_E2E_KEEP_LOG"):
            subprocess.run(["cp", os.path.join(self.desktop.root, "mivel.log"), os.environ["MIVEL_E2E_KEEP_LOG"]])
        self.app.terminate()
        try:
            self.app.wait(20)
        except subprocess.TimeoutExpired:
            self.app.kill()

    def stored(self):
        try:
            with open(self.settings_file) as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}


class MailEndToEnd(MailApp, unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        # The desktop ends with the test, also when the set-up fails.
        self.addCleanup(self.desktop.close)
        d = self.desktop
        mail = os.path.join(d.home, "Mail")
        write_mail(os.path.join(mail, "personal/INBOX"), "Ann <ann@example.net>", "Lunch on Friday", 1)
        write_mail(os.path.join(mail, "work/INBOX"), "Boss <boss@example.com>", "Quarterly report", 2)
        with open(os.path.join(d.home, ".notmuch-config"), "w") as f:
            f.write("[database]\npath=%s\n[user]\nname=Me\nprimary_email=me@example.org\n"
                    "[new]\ntags=unread;inbox;\n" % mail)
        subprocess.run(["notmuch", "new", "--quiet"], env=d.env, check=True, timeout=60)
        self.settings_file = os.path.join(d.home, SETTINGS)
        app_env = {}
        # Gmail's sign-in against a loopback Google, a browser that follows its redirects, and an
        # unlocked GNOME Keyring for the sign-ins' secrets (when the machine has one).
        self.keyring = shutil.which("gnome-keyring-daemon") is not None and shutil.which("curl") is not None
        self.address_file = os.path.join(d.root, "gmail-address")
        self.revoke_log = os.path.join(d.root, "revoked")
        if self.keyring:
            with open(self.address_file, "w") as f:
                f.write("me@example.org")
            port_file = os.path.join(d.root, "google-port")
            d.start([sys.executable, os.path.join(HERE, "fake_google.py"), port_file, self.address_file,
                     self.revoke_log])
            wait_for("the fake Google", lambda: os.path.exists(port_file) or None, 10)
            with open(port_file) as f:
                google = "http://127.0.0.1:" + f.read().strip()
            # Google's hosts are no user's choice: the app's environment points them at the stand-in.
            app_env.update({"MIVEL_GMAIL_API_HOST": google, "MIVEL_GMAIL_TOKEN_HOST": google,
                            "MIVEL_GMAIL_AUTH_HOST": google})
            unlock = subprocess.Popen(["gnome-keyring-daemon", "--replace", "--unlock", "--components=secrets",
                                       "--foreground"], env=d.env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL, start_new_session=True)
            unlock.stdin.write(b"mivel-test")
            unlock.stdin.close()
            d.processes.append(unlock)
            wait_for("the keyring", lambda: subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                 "org.freedesktop.DBus.GetNameOwner", "string:org.freedesktop.secrets"], env=d.env,
                capture_output=True).returncode == 0 or None, 10)
            browser = os.path.join(d.root, "bin")
            os.makedirs(browser)
            with open(os.path.join(browser, "xdg-open"), "w") as f:
                f.write('#!/bin/sh\nexec curl -s -L -o /dev/null "$1"\n')
            os.chmod(os.path.join(browser, "xdg-open"), 0o755)
        if self.keyring:
            app_env["PATH"] = os.path.join(d.root, "bin") + ":" + d.env.get("PATH", "/usr/bin:/bin")
        # A new user's first start with the local model chosen; the mail question waits for a
        # launch after the first one, so the user ends the app (as a logout does) and starts it again.
        self.app, self.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel-first.log"), env=app_env)
        self.env = self.user.env
        self.app.terminate()
        self.assertEqual(self.app.wait(30), 0)
        self.app = self.user.start(os.path.join(d.root, "mivel.log"))
        wait_for("Mivel on the accessibility bus", lambda: windows() or None, 40)

    def open_link(self, link, hide_panel=True):
        # A second start hands the link to the running Mivel and ends.
        second = subprocess.Popen([MIVEL, link], env=dict(self.desktop.env, **self.env))
        try:
            self.assertEqual(second.wait(60), 0)
        except subprocess.TimeoutExpired:
            second.kill()
            second.wait()
            raise
        if hide_panel:
            self.hide_panel()

    def hide_panel(self):
        # The panel opens with a link and stays on top: put it away (Escape, typed on the keyboard
        # while it is active, hides it; one sent to its window can reach a later window instead).
        self.settled(lambda: find("text", name="Request"))
        for attempt in range(4):
            panel = self.search("^Mivel$")
            if not panel:
                break
            self.desktop.xdotool("windowactivate", "--sync", panel[0])
            self.desktop.xdotool("key", "Escape")
            try:
                wait_for("the panel to hide", lambda: not self.search("^Mivel$") or None, 15)
            except AssertionError:
                if attempt == 3:
                    raise

    def checked(self, node):
        return node.getState().contains(__import__("pyatspi").STATE_CHECKED)

    def test_mail_tab_and_consent(self):
        d = self.desktop
        # Unanswered, the question opens by itself after the launch; closed by its title bar, it
        # stays unanswered.
        try:
            wait_for("the question at launch", lambda: find("push button", name="Let my AI read everything",
                                                             window=CONSENT), 40)
        except AssertionError:
            d.screenshot(os.path.join(os.environ.get("MIVEL_E2E_SHOTS", d.root), "launch.png"))
            raise
        self.settled(lambda: find("push button", name="Let my AI read everything", window=CONSENT))
        subprocess.run(["wmctrl", "-c", CONSENT], env=d.env, check=True, timeout=10)
        wait_for("the question closed", lambda: not self.search("^" + CONSENT.replace("?", "\\?") + "$") or None, 10)
        self.assertNotIn("understanding.consent", self.stored())
        self.open_link("mivel://settings?tab=mail")
        try:
            wait_for("the store read", lambda: find("label", name="Set up · Mivel can read it"), 40)
            work = wait_for("the work account", lambda: find("check box", name="work", window=SETTINGS_TAB)
                            or find("toggle button", name="work", window=SETTINGS_TAB), 20)
            wait_for("the personal account", lambda: find("check box", name="personal", window=SETTINGS_TAB)
                     or find("toggle button", name="personal", window=SETTINGS_TAB), 5)
        except AssertionError:
            d.screenshot(os.path.join(os.environ.get("MIVEL_E2E_SHOTS", d.root), "mail-tab.png"))
            raise
        self.assertTrue(self.checked(work))
        self.click(self.settled(lambda: find("check box", name="work", window=SETTINGS_TAB)
                                or find("toggle button", name="work", window=SETTINGS_TAB)))
        wait_for("work skipped", lambda: self.stored().get("mail.skippedAccounts") == ["work"] or None, 10)
        # Nothing was asked yet: no status line and no answer stored.
        self.assertNotIn("understanding.consent", self.stored())
        self.assertIsNone(find("label", contains="Reading is paused"))

        self.open_link("mivel://mail-consent", hide_panel=False)
        try:
            wait_for("the consent window", lambda: find("push button", name="Let my AI read everything"), 30)
            wait_for("its account switches", lambda: find("check box", name="personal", window="Let your AI read everything?")
                     or find("toggle button", name="personal", window="Let your AI read everything?"), 20)
        except AssertionError:
            d.screenshot(os.path.join(os.environ.get("MIVEL_E2E_SHOTS", d.root), "consent.png"))
            raise
        shown = find("check box", name="work", window="Let your AI read everything?") \
            or find("toggle button", name="work", window="Let your AI read everything?")
        self.assertIsNotNone(shown)
        self.assertFalse(self.checked(shown))  # switched off in the settings a moment ago
        # On a loaded machine the first click can land while the window is still being placed:
        # click again until the answer is stored (once it is, the window is gone).
        for attempt in range(3):
            self.click(self.settled(lambda: find("push button", name="Let my AI read everything", window=CONSENT)))
            try:
                wait_for("the answer stored", lambda: self.stored().get("understanding.consent") == "yes" or None, 10)
                break
            except AssertionError:
                if attempt == 2:
                    d.screenshot(os.path.join(os.environ.get("MIVEL_E2E_SHOTS", d.root), "agree.png"))
                    raise
        wait_for("the consent window closed",
                 lambda: not self.search("^Let your AI read everything\\?$") or None, 10)
        # What the AI reads is on the AI tab: consent on, with the pause switch it shows only
        # then; paused, the status line says so.
        self.open_link("mivel://settings?tab=ai")
        pause = lambda: find("check box", name="Pause reading", window=AI_TAB) \
            or find("toggle button", name="Pause reading", window=AI_TAB)  # noqa: E731
        try:
            wait_for("the pause switch", pause, 20)
            self.user.set_switch(pause, True, ("understanding.paused", True))
            wait_for("the status line", lambda: find("label", contains="Reading is paused", window=AI_TAB), 10)
        except AssertionError:
            d.screenshot(os.path.join(os.environ.get("MIVEL_E2E_SHOTS", d.root), "status.png"))
            raise
        self.assertEqual(self.stored().get("mail.skippedAccounts"), ["work"])

        # Gmail, directly, back on the Mail tab: the guide and the client fields. The client ID is
        # stored as typed, trimmed, with no save step.
        self.open_link("mivel://settings?tab=mail")
        self.hide_panel()
        self.click(self.settled(lambda: find("push button", name="Connect directly instead…")))
        guide = wait_for("the guide", lambda: find("push button", name="Open console.cloud.google.com")
                         or find("link", name="Open console.cloud.google.com"), 10)
        # The form is below the guide: scroll the page down to it.
        box = extents(guide)
        d.xdotool("mousemove", str(box[0]), str(box[1]))
        for _ in range(15):
            d.xdotool("click", "5")
        self.click(self.settled(lambda: find("text", name="Google Client ID")))
        d.xdotool("type", "--delay", "5", "  123-abc.apps.googleusercontent.com ")
        wait_for("the client ID stored",
                 lambda: self.stored().get("gmail.clientID") == "123-abc.apps.googleusercontent.com" or None, 10)
        self.assertIsNotNone(find("push button", name="Connect Gmail"))
        if not self.keyring:
            return
        # The secret, and the real sign-in through the loopback Google (one desktop per script:
        # the accessibility client keeps the first bus it met).
        d.xdotool("key", "Tab")
        d.xdotool("type", "--delay", "5", "s3cret")
        self.click(self.settled(lambda: find("push button", name="Connect Gmail")))
        try:
            wait_for("connected", lambda: find("label", name="Connected as me@example.org"), 30)
        except AssertionError:
            d.screenshot(os.path.join(os.environ.get("MIVEL_E2E_SHOTS", d.root), "gmail-connect.png"))
            raise
        self.assertEqual(self.stored().get("gmail.address"), "me@example.org")


if __name__ == "__main__":
    MIVEL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
