#!/usr/bin/python3
"""Devices of a home network for the home end-to-end test, each on an address of its own: a WLED
light strip (its JSON API on port 80), a first-generation Shelly plug (its HTTP API on port 80)
and a Roku TV (the external control protocol on port 8060). Each request is appended as one JSON
line {"device", "method", "path", "body"} to LOG; SIGUSR1 makes the TV stop answering (its
listener closed), as a TV unplugged does.

Usage: home_fakes.py LOG LAMP_ADDRESS PLUG_ADDRESS TV_ADDRESS"""
import json
import signal
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOG = sys.argv[1]
LOCK = threading.Lock()
STATE = {"lamp": {"on": False, "bri": 128}, "plug": {"ison": False}, "tv": {"app": "tvinput.hdmi1"}}

TV_INFO = """<?xml version="1.0" encoding="UTF-8" ?>
<device-info>
<udn>29380011-0000-1000-8000-d83134a1b2c3</udn>
<serial-number>X01900ABCDEF</serial-number>
<device-id>S0A1234B5678</device-id>
<vendor-name>TCL</vendor-name>
<model-name>55R635</model-name>
<friendly-device-name>TCL Roku TV</friendly-device-name>
<user-device-name>Living room TV</user-device-name>
<is-tv>true</is-tv>
<power-mode>PowerOn</power-mode>
</device-info>
"""

TV_APPS = """<?xml version="1.0" encoding="UTF-8" ?>
<apps>
<app id="tvinput.hdmi1" type="tvin" version="1.0.0">HDMI 1</app>
<app id="tvinput.hdmi2" type="tvin" version="1.0.0">Game console</app>
<app id="12" type="appl" version="5.1.2">Netflix</app>
</apps>
"""


def logged(device, method, path, body):
    with LOCK, open(LOG, "a") as f:
        f.write(json.dumps({"device": device, "method": method, "path": path, "body": body}) + "\n")


class Device(BaseHTTPRequestHandler):
    device = None

    def log_message(self, *args):
        pass

    def reply(self, status, body, kind="application/json"):
        data = body.encode() if isinstance(body, str) else json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def handle_one(self, method):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode(errors="replace") if length else ""
        logged(self.device, method, self.path, body)
        with LOCK:
            answer = getattr(self, "answer_" + self.device)(method, self.path, body)
        if answer is None:
            self.reply(404, {"error": "not found"})
        else:
            self.reply(*answer)

    def do_GET(self):
        self.handle_one("GET")

    def do_POST(self):
        self.handle_one("POST")

    def answer_lamp(self, method, path, body):
        state = STATE["lamp"]
        if method == "GET" and path == "/json":
            return 200, {"state": dict(state), "info": {"name": "Desk lamp", "ver": "0.14.0", "leds": {"count": 60},
                                                        "mac": "e8db84a1b2c3"}}
        if method == "GET" and path == "/json/info":
            return 200, {"name": "Desk lamp", "ver": "0.14.0", "mac": "e8db84a1b2c3"}
        if method == "POST" and path == "/json/state":
            change = json.loads(body or "{}")
            state.update({k: change[k] for k in ("on", "bri") if k in change})
            return 200, {"success": True}
        return None

    def answer_plug(self, method, path, body):
        state = STATE["plug"]
        if path == "/shelly":
            return 200, {"type": "SHPLG-S", "mac": "84CCA8A11B2E", "auth": False, "fw": "20230913-114008/v1.14.0-gcb84623",
                         "num_outputs": 1}
        if path.startswith("/relay/0"):
            if "turn=on" in path:
                state["ison"] = True
            elif "turn=off" in path:
                state["ison"] = False
            return 200, {"ison": state["ison"], "has_timer": False, "source": "http"}
        if path == "/status":
            return 200, {"relays": [{"ison": state["ison"]}], "meters": [{"power": 0.0}]}
        return None

    def answer_tv(self, method, path, body):
        if method == "GET" and path == "/query/device-info":
            return 200, TV_INFO, "text/xml"
        if method == "GET" and path == "/query/apps":
            return 200, TV_APPS, "text/xml"
        if method == "GET" and path == "/query/active-app":
            return 200, '<active-app><app id="%s">input</app></active-app>' % STATE["tv"]["app"], "text/xml"
        if method == "POST" and path.startswith("/launch/"):
            STATE["tv"]["app"] = path[len("/launch/"):]
            return 200, ""
        if method == "POST" and path.startswith("/keypress/"):
            return 200, ""
        return None


def serve(device, address, port):
    handler = type(device.title(), (Device,), {"device": device})
    server = ThreadingHTTPServer((address, port), handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    lamp, plug, tv = sys.argv[2:5]
    serve("lamp", lamp, 80)
    serve("plug", plug, 80)
    servers = {"tv": serve("tv", tv, 8060)}
    # The handler takes no lock: it runs in the main thread between two of its steps, which may
    # hold the very lock an Event's set() would wait for (the loop's own wait), for ever.
    gone = []

    def unplug(*_):
        gone.append(True)
    signal.signal(signal.SIGUSR1, unplug)
    with open(LOG, "a"):
        pass
    while True:
        time.sleep(0.2)
        if gone and servers.get("tv"):
            server = servers.pop("tv")
            server.shutdown()
            server.server_close()
            logged("tv", "-", "unplugged", "")


if __name__ == "__main__":
    main()
