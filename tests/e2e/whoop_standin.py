"""WHOOP as a new user connects it in Settings › Health, for the end-to-end runs: the loopback
WHOOP (tests/wearables/fake_wearables.py) answering a scenario, the keyring the sign-ins keep
their secrets in, unlocked as a session's is, a browser that follows the sign-in's redirects back
to Mivel's wait as a person's does, and the form filled in and "Connect WHOOP" pressed until Mivel
says the days are in.

    whoop = WhoopStandIn(desktop, {"generate": {"days": 30, "end": "2026-03-01T06:30:00Z"}})
    app, user = newuser.ready(desktop, MIVEL, env=whoop.app_env(), ...)
    whoop.connect(user)"""
import json
import os
import subprocess
import sys

import newuser
from newuser import find
from panel_e2e import wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
FAKE = os.path.join(HERE, "..", "wearables", "fake_wearables.py")
CLIENT_ID = "mivel-e2e-client"
SECRET = "s3cret-of-the-app"
CONNECTED = "WHOOP is connected and the last 30 days are in."


def texts(node, depth=0):
    """Every name and text of the nodes under `node`."""
    found = []
    if node is None or depth > 60:
        return found
    try:
        if node.name:
            found.append(node.name)
        try:
            text = node.queryText()
            found.append(text.getText(0, -1))
        except Exception:
            pass
        for child in node:
            found.extend(texts(child, depth + 1))
    except Exception:
        pass
    return found


class WhoopStandIn:
    def __init__(self, desktop, records):
        """The loopback WHOOP answering `records` (the scenario's "whoop" collections or its
        "generate"), taking the token "t1" from the app of CLIENT_ID and SECRET; the keyring
        unlocked; the browser on the app's PATH."""
        self.desktop = d = desktop
        self.scenario = os.path.join(d.root, "whoop-scenario.json")
        self.write(dict(records, tokens=["t1"], client={"id": CLIENT_ID, "secret": SECRET}))
        self.requests = os.path.join(d.root, "whoop-requests.jsonl")
        port_file = os.path.join(d.root, "whoop-port")
        d.start([sys.executable, FAKE, port_file, self.scenario, self.requests])
        wait_for("the loopback WHOOP", lambda: os.path.exists(port_file) or None, 10)
        with open(port_file) as f:
            self.url = "http://127.0.0.1:" + f.read().strip()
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
        self.browser = os.path.join(d.root, "bin")
        os.makedirs(self.browser, exist_ok=True)
        with open(os.path.join(self.browser, "xdg-open"), "w") as f:
            f.write('#!/bin/sh\nexec curl -s -L -o /dev/null "$1"\n')
        os.chmod(os.path.join(self.browser, "xdg-open"), 0o755)

    def read(self):
        with open(self.scenario) as f:
            return json.load(f)

    def write(self, scenario):
        with open(self.scenario + ".part", "w") as f:
            json.dump(scenario, f)
        os.replace(self.scenario + ".part", self.scenario)

    def app_env(self, **extra):
        """The app's environment: the browser first on its PATH, WHOOP's host (no user's choice)
        pointed at the stand-in."""
        return dict({"PATH": self.browser + ":" + self.desktop.env.get("PATH", "/usr/bin:/bin"),
                     "MIVEL_WHOOP_HOST": self.url}, **extra)

    def logged_requests(self):
        with open(self.requests) as f:
            return [json.loads(line) for line in f]

    def connect(self, user):
        """Settings › Health: the Client ID and secret typed into WHOOP's form, "Connect WHOOP"
        pressed, and the settings window left open once Mivel says the 30 days are in. Returns
        the window's title."""
        newuser.TAB_TITLES.setdefault("health", "Health")
        window = user.open_settings("health")
        user.type_into(lambda: find("text", name="WHOOP Client ID", window=window), CLIENT_ID)
        # The first secret field is WHOOP's (its form comes first).
        user.type_into(lambda: find("password text", window=window), SECRET)
        self.desktop.xdotool("key", "Return")
        wait_for("the Client ID kept", lambda: user.stored_is("wearables.whoop.clientID", CLIENT_ID)
                 or user.stored_is("whoop.clientID", CLIENT_ID), 15)
        connect = lambda: find("push button", name="Connect WHOOP", window=window)  # noqa: E731
        user.click_until("the sign-in started", lambda: user.scroll_into_view(connect, window),
                         lambda: any("WHOOP" in t and ("Waiting" in t or "connected" in t) for t in texts(
                             find("frame", name=window))) or None, 20)
        wait_for("the 30 days in", lambda: any(CONNECTED in t for t in texts(find("frame", name=window))) or None, 120)
        return window
