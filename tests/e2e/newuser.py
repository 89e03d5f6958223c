"""A fresh home taken to a ready app the way a person gets there: Mivel started for the first time,
its first-run window closed with its own "Skip for now", then the settings window opened by its
mivel: link and set with the mouse and the keyboard: the local engine chosen in Settings › AI with
the stand-in engine's address typed and its model picked, smart routing as the run needs, the mail
question answered in the consent window, calendar folders added on the General tab, backups set up
in the Backup tab with a password. Nothing here writes a file the app keeps: what the app wrote is
only read back, to know a step has taken.

Addresses of outside services no user sets (the rates feed, the network check's targets, Google's
hosts) point at loopback stand-ins through the app's MIVEL_... environment overrides, given with
`env` when the app starts.

Used by the end-to-end runs (see panel_e2e.py for the private desktop)."""
import json
import os
import shutil
import subprocess
import time

import pyatspi
from gi.repository import Atspi, GLib

from panel_e2e import extents, nodes, wait_for

SETTINGS_FILE = "config/Mivan/com.daliq.mivan.assistant.json"
# What every start of the app under test gets: the accessibility bridge on, the X11 platform.
APP_ENV = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb"}
FIRST_RUN = "Welcome to Mivel"
CONSENT = "Let your AI read everything?"
LOCAL_ENGINE = "Ollama (on this computer)"
STANDIN_MODEL = "standin:1b"
TAB_TITLES = {"general": "General", "ai": "AI", "voice": "Voice", "mail": "Mail", "backup": "Backup", "life": "Life", "home": "Home",
              "suggestions": "Suggestions"}


def needs(*programs):
    """A test class that runs these programs (scripts/debian-packages.txt lists each, and the test
    command installs them): without one of them every test of the class fails, naming it."""
    def wrap(cls):
        missing = [program for program in programs if shutil.which(program) is None]
        if missing:
            def setUp(self):
                self.fail("not installed: %s (scripts/setup-deps.sh installs it)" % ", ".join(missing))
            cls.setUp = setUp
            cls.setUpClass = classmethod(lambda c: None)
        return cls
    return wrap


def json_list(path):
    """A list the app keeps in a JSON file, as it stands now: none while the file is missing, half
    written or not a list."""
    try:
        with open(path) as f:
            found = json.load(f)
    except (OSError, ValueError):
        return []
    return found if isinstance(found, list) else []


def windows():
    """Mivel's top-level windows on the accessibility bus, read afresh."""
    found = []
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Mivel":
            # Without an event loop here the client's copy of the tree never hears of changes.
            app.set_cache_mask(Atspi.Cache.NONE)
            app.clear_cache()
            found.extend(child for child in app if child is not None)
    return found


def on_screen(node):
    box = extents(node)
    return bool(box and box[2] > 0 and box[3] > 0 and box[0] > -10000)



def names_in_windows():
    """Every accessible name shown on screen in Mivel's windows."""
    found = []
    for top in windows():
        for node in nodes(top):
            if node.name and on_screen(node):
                found.append(node.name)
    return found

def find(role, name=None, contains=None, window=None, description=None):
    """The first control of that role (and name) with a box on screen, in any of Mivel's windows or
    in the one titled `window`. Password fields have no name on the bus: their placeholder is
    their description."""
    for top in windows():
        if window is not None and top.name != window:
            continue
        for node in nodes(top):
            if node.getRoleName() != role:
                continue
            if name is not None and node.name != name:
                continue
            if contains is not None and contains not in (node.name or ""):
                continue
            if description is not None and node.description != description:
                continue
            if on_screen(node):
                return node
    return None


def checked(node):
    """Whether a switch is on; None while the node can't be read (the view is being rebuilt)."""
    if node is None:
        return None
    return node.getState().contains(pyatspi.STATE_CHECKED)


def settings_title(tab):
    return TAB_TITLES[tab] + " \u2014 Mivel"


class NewUser:
    """One person at the app of `desktop` (a panel_e2e.Desktop), started from `mivel`."""

    def __init__(self, desktop, mivel, env=None):
        self.desktop = desktop
        self.mivel = mivel
        # Every start of the app, and every second start that hands it a link, gets these.
        self.env = dict(APP_ENV, **(env or {}))

    # What the app wrote, read back.

    def stored(self):
        try:
            with open(os.path.join(self.desktop.home, SETTINGS_FILE)) as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}

    def stored_is(self, key, value):
        return self.stored().get(key) == value or None

    # Windows and controls.

    def search(self, title):
        """The visible windows whose title matches the pattern, as xdotool ids."""
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], env=self.desktop.env,
                              capture_output=True, text=True, timeout=30).stdout.split()

    def shot(self, name):
        path = os.path.join(os.environ.get("MIVEL_E2E_SHOTS", self.desktop.root), name)
        try:
            self.desktop.screenshot(path)
        except Exception:
            pass

    def settled(self, finder, what="the control"):
        """The node once its place on screen stays the same for half a second."""
        last = None
        end = time.monotonic() + 40
        while time.monotonic() < end:
            try:
                node = finder()
                box = extents(node) if node else None
            except Exception:
                node, box = None, None
            if box and box == last:
                return node
            last = box
            time.sleep(0.5)
        raise AssertionError(what + " never settled")

    def click(self, node):
        x, y, w, h = extents(node)
        self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")

    def click_until(self, what, finder, effect, timeout=15, attempts=3):
        """Clicks the control until `effect` holds: on a loaded machine a click can land while a
        window is still being placed or before it has the pointer."""
        for attempt in range(attempts):
            self.click(self.settled(finder, what))
            try:
                return wait_for(what, effect, timeout)
            except AssertionError:
                self.shot("%s-%d.png" % (what.replace(" ", "-"), attempt))
                if attempt == attempts - 1:
                    raise

    def activate(self, title_pattern):
        window = wait_for(title_pattern, lambda: self.search(title_pattern), 30)[0]
        self.desktop.xdotool("windowactivate", "--sync", window)

    def scroll_into_view(self, finder, window):
        """Scrolls the settings page with the wheel until the control is inside its window."""
        top = wait_for(window, lambda: find("frame", name=window), 20)
        return self.scroll_within(top, finder, window)

    def scroll_within(self, frame, finder, what, top=60, bottom=4, notches=1, pause=0.2):
        """Scrolls with the wheel over the middle of `frame` (an accessible window) until the node
        `finder` gives lies inside it, `top` below its upper edge and `bottom` above its lower one;
        the node once it has settled there. A node not there yet is looked for further down."""
        fx, fy, fw, fh = extents(frame)
        for _ in range(40):
            try:
                node = finder()
                box = extents(node) if node is not None else None
            except GLib.GError:
                # A node went away while the window was read (the view changed): read it again.
                time.sleep(pause)
                continue
            if box is not None:
                x, y, w, h = box
                if y >= fy + top and y + h <= fy + fh - bottom:
                    return self.settled(finder)
                button = "5" if y + h > fy + fh - bottom else "4"
            else:
                button = "5"
            self.desktop.xdotool("mousemove", str(fx + fw // 2), str(fy + fh // 2), "click", "--repeat", str(notches),
                                 button)
            time.sleep(pause)
        raise AssertionError("couldn't scroll to the control in " + what)

    def type_into(self, field, text):
        """Types `text` into a text field in place of what it holds."""
        self.click(self.settled(lambda: field() if callable(field) else field))
        wait_for("the field's focus", lambda: (field() if callable(field) else field).getState()
                 .contains(pyatspi.STATE_FOCUSED) or None, 10)
        self.desktop.xdotool("key", "ctrl+a", "BackSpace")
        self.desktop.xdotool("type", "--delay", "8", text)

    def choose(self, combo, item):
        """Picks `item` from a combo box's list."""
        self.click_until("the list of " + (combo().name or "choices"), combo,
                         lambda: find("menu item", name=item), 10)
        self.click(self.settled(lambda: find("menu item", name=item)))
        wait_for("the list to close", lambda: find("menu item", name=item) is None or None, 10)

    def set_switch(self, finder, on, stored=None):
        """Turns a switch on or off; `stored` (key, value) tells when the app has taken it."""
        node = self.settled(finder)
        if checked(node) != on:
            self.click_until("the switch %r" % node.name, finder, lambda: checked(finder()) == on or None, 10)
        if stored:
            wait_for("%s stored" % stored[0], lambda: self.stored_is(*stored), 15)

    # The app.

    def start(self, log=None, args=()):
        """Starts Mivel as the desktop's launcher would."""
        return self.desktop.start([self.mivel, *args], extra=self.env, log=log)

    def quit(self, app):
        """Quit Mivel (Ctrl+Q) typed in its panel; the app's process `app` ends."""
        self.show_panel()
        self.click(self.settled(lambda: find("text", name="Request"), "the panel"))
        self.desktop.xdotool("key", "ctrl+q")
        app.wait(60)

    def open_link(self, link):
        """A second start hands the link to the running Mivel and ends."""
        second = subprocess.Popen([self.mivel, link], env=dict(self.desktop.env, **self.env),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            status = second.wait(60)
        except subprocess.TimeoutExpired:
            second.kill()
            second.wait()
            raise
        if status != 0:
            raise AssertionError("mivel %s ended with %d" % (link, status))

    def skip_first_run(self):
        """The first-run window, shown at a first start, closed with its own "Skip for now"."""
        wait_for("the first-run window", lambda: find("push button", name="Skip for now", window=FIRST_RUN), 60)
        self.click_until("the first-run window skipped", lambda: find("push button", name="Skip for now", window=FIRST_RUN),
                         lambda: self.stored_is("onboarding.skipped", True), 15)
        wait_for("the first-run window gone", lambda: not self.search("^" + FIRST_RUN + "$") or None, 20)

    def open_settings(self, tab):
        """Settings at a tab, opened by its link; the panel, which opens with a link, put away."""
        title = settings_title(tab)
        self.open_link("mivel://settings?tab=" + tab)
        wait_for("the settings window at " + tab, lambda: find("frame", name=title), 30)
        self.hide_panel()
        self.activate("^" + title + "$")
        return title

    def show_panel(self):
        """Mivel started again: the running app brings its panel forward."""
        second = subprocess.Popen([self.mivel], env=dict(self.desktop.env, **self.env),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        second.wait(60)
        wait_for("the panel", lambda: self.search("^Mivel$") and find("text", name="Request") or None, 30)

    def hide_panel(self):
        """The panel stays on top of other windows: Escape, typed while it is active, hides it."""
        if not self.search("^Mivel$"):
            return
        self.settled(lambda: find("text", name="Request"), "the panel")
        for attempt in range(4):
            panel = self.search("^Mivel$")
            if not panel:
                return
            self.desktop.xdotool("windowactivate", "--sync", panel[0])
            self.desktop.xdotool("key", "Escape")
            try:
                wait_for("the panel to hide", lambda: not self.search("^Mivel$") or None, 15)
                return
            except AssertionError:
                if attempt == 3:
                    raise

    def close_window(self, title):
        pattern = "^" + title.replace("?", "\\?") + "$"
        for attempt in range(3):
            subprocess.run(["wmctrl", "-c", title], env=self.desktop.env, timeout=10)
            try:
                wait_for(title + " closed", lambda: not self.search(pattern) or None, 10)
                return
            except AssertionError:
                if attempt == 2:
                    raise

    def close_settings(self):
        for tab in TAB_TITLES:
            if self.search("^" + settings_title(tab) + "$"):
                self.close_window(settings_title(tab))

    def focus_composer(self):
        """The panel's request field clicked until it has the keyboard."""
        composer = lambda: find("text", name="Request")  # noqa: E731
        for attempt in range(3):
            self.click(self.settled(composer, "the composer"))
            try:
                wait_for("the composer's focus", lambda: composer().getState().contains(pyatspi.STATE_FOCUSED) or None, 5)
                break
            except AssertionError:
                if attempt == 2:
                    raise
        return composer

    def ask(self, request):
        """A new chat in the panel (Ctrl+N), `request` typed and sent, and its answer waited for."""
        composer = self.focus_composer()
        self.desktop.xdotool("key", "ctrl+n")
        wait_for("an empty conversation", lambda: find("push button", name="Copy the answer") is None or None, 10)
        if request.isascii():
            self.desktop.xdotool("type", "--delay", "8", request)
        else:
            # xdotool can drop letters beyond ASCII as it types: pasted, as a person may.
            self.paste(request)
        wait_for("the request in the field", lambda: request in composer().queryText().getText(0, -1) or None, 10)
        self.desktop.xdotool("key", "Return")
        wait_for("the answer", lambda: find("push button", name="Copy the answer"), 60)

    def paste(self, text):
        """`text` put on the clipboard (xclip serves it) and pasted with Ctrl+V."""
        path = os.path.join(self.desktop.root, "clipboard-%d.txt" % time.monotonic_ns())
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        server = self.desktop.start(["xclip", "-selection", "clipboard", "-i", path])
        wait_for("the clipboard", lambda: subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.desktop.env,
                                                         capture_output=True, timeout=10).stdout.decode("utf-8", "replace")
                 == text or None, 10)
        self.desktop.xdotool("key", "ctrl+v")
        return server

    # Settings a run needs.

    def choose_local_engine(self, url, model=STANDIN_MODEL, smart_routing=False):
        """Settings › AI: the local engine, its address typed, its model picked from those the
        engine lists, smart routing on or off."""
        window = self.open_settings("ai")
        combo = lambda: find("combo box", name="Answers with", window=window)  # noqa: E731
        if self.stored().get("engine.selected") != "ollama":
            self.choose(combo, LOCAL_ENGINE)
            wait_for("the local engine stored", lambda: self.stored_is("engine.selected", "ollama"), 15)
        address = lambda: find("text", name="Ollama address", window=window)  # noqa: E731
        wait_for("the address field", address, 15)
        self.type_into(address, url)
        wait_for("the address stored", lambda: self.stored_is("engine.ollamaURL", url), 15)
        models = lambda: find("combo box", name="Ollama model", window=window)  # noqa: E731
        wait_for("the model choice", models, 15)
        # The list fills once the engine at the new address has answered.
        for attempt in range(10):
            self.click(self.settled(models))
            try:
                wait_for("the engine's model in the list", lambda: find("menu item", name=model), 5)
                break
            except AssertionError:
                self.desktop.xdotool("key", "Escape")
                if attempt == 9:
                    raise
        self.click(self.settled(lambda: find("menu item", name=model)))
        wait_for("the model stored", lambda: self.stored_is("engine.ollamaModel", model), 15)
        self.set_switch(lambda: find("check box", name="Smart routing: quick lookups go to Ollama", window=window),
                        smart_routing)
        self.close_window(window)

    def answer_consent(self, yes):
        """The mail question, opened by its link, answered with its own buttons."""
        self.open_link("mivel://mail-consent")
        button = "Let my AI read everything" if yes else "Not now"
        wait_for("the consent window", lambda: find("push button", name=button, window=CONSENT), 30)
        self.click_until("the answer stored", lambda: find("push button", name=button, window=CONSENT),
                         lambda: self.stored_is("understanding.consent", "yes" if yes else "no"), 10)
        wait_for("the consent window closed", lambda: not self.search("^" + CONSENT.replace("?", "\\?") + "$") or None, 20)

    def choose_folder_in_dialog(self, title, folder, accept):
        """Qt's folder dialog: the folder's path typed into its "Directory:" field, then its accept
        button."""
        field = lambda: find("text", name="Directory:", window=title)  # noqa: E731
        wait_for("the dialog's folder field", field, 20)
        self.type_into(field, folder)
        self.click_until("the folder dialog closed", lambda: find("push button", name=accept, window=title),
                         lambda: find("dialog", name=title) is None or None, 10)

    def allow_calendars(self, folder, reminders=True):
        """Settings › General: the calendars (and reminders) allowed, and `folder` added."""
        window = self.open_settings("general")
        self.set_switch(lambda: self.scroll_into_view(
            lambda: find("check box", name="Let Mivel use your calendars", window=window), window),
            True, ("apps.calendarAccess", True))
        if reminders:
            self.set_switch(lambda: self.scroll_into_view(
                lambda: find("check box", name="Let Mivel use your reminders", window=window), window),
                True, ("apps.remindersAccess", True))
        add = lambda: self.scroll_into_view(  # noqa: E731
            lambda: find("push button", name="Add Folder\u2026", window=window), window)
        self.click_until("the folder dialog", add, lambda: self.search("^Choose a Calendar Folder$"), 15)
        self.choose_folder_in_dialog("Choose a Calendar Folder", folder, "Choose")
        wait_for("the folder stored", lambda: folder in (self.stored().get("apps.calendarFolders") or []) or None, 15)
        self.close_window(window)

    def choose_country(self, name, code):
        """Settings › Life: the country the user lives in, picked in its list by typing its first letter
        (the list jumps to the next country with it) until `name` is chosen."""
        title = self.open_settings("life")
        combo = lambda: find("combo box", name="Country", window=title)
        self.click(self.settled(combo))
        # The list opened by the click is closed again; the keyboard stays on the picker.
        self.desktop.xdotool("key", "Escape")
        for _ in range(40):
            if self.stored_is("life.region", code):
                break
            self.desktop.xdotool("key", name[0].lower())
            try:
                wait_for("the next country", lambda: self.stored_is("life.region", code) or None, 1)
            except AssertionError:
                pass
        wait_for("%s chosen" % name, lambda: self.stored_is("life.region", code), 15)
        self.close_settings()

    def set_up_backup(self, folder, password, daily=False):
        """Settings › Backup: set up in `folder` (the backups go into its "Mivel Backups") with
        `password`, which makes the first backup; then the daily switch as asked. Returns the
        folder the backups are kept in."""
        window = self.open_settings("backup")
        self.click_until("the set-up sheet", lambda: find("push button", name="Set Up Backups…", window=window),
                         lambda: find("push button", name="Choose…", window=window), 10)
        dialog = "Choose a disk or a folder. Mivel keeps its backups in a folder called \"Mivel Backups\" inside it."
        self.click_until("the folder dialog", lambda: find("push button", name="Choose…", window=window),
                         lambda: find("dialog", name=dialog), 15)
        self.choose_folder_in_dialog(dialog, folder, "Use This Folder")
        wait_for("the folder in the sheet", lambda: find("label", contains="Mivel Backups", window=window)
                 or find("label", contains=os.path.basename(folder), window=window), 10)
        self.type_into(lambda: find("password text", description="Backup password", window=window), password)
        self.type_into(lambda: find("password text", description="Type it again", window=window), password)
        kept = os.path.join(folder, "Mivel Backups")
        self.click_until("the backups set up", lambda: find("push button", name="Set Up", window=window),
                         lambda: self.stored_is("backup.folder", kept), 60)
        # The first backup, made by the set-up, finishes.
        wait_for("the first backup", lambda: find("push button", name="Back Up Now", window=window)
                 and find("push button", name="Back Up Now", window=window).getState().contains(pyatspi.STATE_ENABLED)
                 and not [n for n in os.listdir(kept) if n.endswith(".partial")] or None, 120)
        self.set_switch(lambda: find("check box", name="Back up every day", window=window), daily,
                        ("backup.automatic", daily))
        self.close_window(window)
        return kept


def ready(desktop, mivel, log=None, env=None, engine=True, smart_routing=False, consent=None,
          calendars=None, reminders=True, backup=None, country=None):
    """Takes the fresh home of `desktop` to a ready app as a new user does: the first start with its
    first-run window skipped, then only the settings the run needs. Returns (the app's process,
    the NewUser). `consent` is None (not asked), True or False; `calendars` a folder to add;
    `backup` (folder, password); `country` (its name, its code) as Settings › Life lists it."""
    user = NewUser(desktop, mivel, env)
    app = user.start(log)
    user.skip_first_run()
    if engine:
        user.choose_local_engine(desktop.engine_url, smart_routing=smart_routing)
    if consent is not None:
        user.answer_consent(consent)
    if calendars:
        user.allow_calendars(calendars, reminders)
    if backup:
        user.set_up_backup(*backup)
    if country:
        user.choose_country(*country)
    if engine or consent is not None or calendars or backup or country:
        # The settings put the panel away: it comes back as it does for a person, by starting Mivel.
        user.show_panel()
    return app, user
