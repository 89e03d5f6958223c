#!/usr/bin/python3
"""A loopback stand-in for the WHOOP v2 and Fitbit Web APIs as the wearable syncs read them.

WHOOP: the four collections under /developer/v2/ (recovery, activity/sleep, cycle,
activity/workout), paged by "limit" (at most 25) and "nextToken", answered with "records" and
"next_token" as WHOOP does. Fitbit: the eight daily paths of a sync, each answered with the
scenario's reply for its kind. Every request needs "Authorization: Bearer <token>" with a token
the scenario accepts, else 401.

The scenario is a JSON file read again at every request, so a test can change it between syncs:
  {"tokens": ["t1"],
   "whoop": {"recovery": [...], "sleep": [...], "cycle": [...], "workout": [...]},
   "fitbit": {"steps": {...}, "heart": {...}, "sleep": {...}, "hrv": {...}, "spo2": ...,
              "weight": {...}, "workouts": {...}, "calories": {...}},
   "endless": ["whoop.cycle"],            # full pages with a next token, for ever
   "generate": {"days": 90, "end": "2026-03-01T08:00:00Z"},  # WHOOP records for that many days
   "script": {"whoop.cycle": [200, 401]},  # the status of the 1st, 2nd... request of a collection
   "retryAfter": {"whoop.cycle": "1"},     # the Retry-After of a 429
   "delay": {"fitbit.hrv": 0.5}}           # seconds before answering
Every request is appended to REQUEST_LOG as one JSON line (method, collection, path, query,
token). Error bodies carry the text "body-secret" so that tests can check no body is logged.

WHOOP's browser sign-in too, for the end-to-end runs: GET /oauth/oauth2/auth (the page the browser
opens) keeps the PKCE challenge and sends the browser to its redirect_uri with a code and the
state it was given; POST /oauth/oauth2/token takes that code once, only with the verifier whose
S256 digest is the challenge and the client secret of "client" ({"id", "secret"}) when the
scenario has one, and answers the scenario's first token (with "r1" to refresh it); anything else
is a 400 invalid_grant.

Usage: fake_wearables.py PORT_FILE SCENARIO_FILE REQUEST_LOG"""
import base64
import datetime
import hashlib
import json
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PORT_FILE, SCENARIO_FILE, REQUEST_LOG = sys.argv[1:4]
lock = threading.Lock()
counts = {}
codes = {}  # code -> (challenge, client_id, redirect_uri)

WHOOP = {
    "/developer/v2/recovery": "recovery",
    "/developer/v2/activity/sleep": "sleep",
    "/developer/v2/cycle": "cycle",
    "/developer/v2/activity/workout": "workout",
}
FITBIT = [
    ("/activities/steps/date/", "steps"),
    ("/activities/heart/date/", "heart"),
    ("/sleep/date/", "sleep"),
    ("/hrv/date/", "hrv"),
    ("/spo2/date/", "spo2"),
    ("/body/log/weight/date/", "weight"),
    ("/activities/list.json", "workouts"),
    ("/activities/calories/date/", "calories"),
]


def scenario():
    with open(SCENARIO_FILE) as f:
        return json.load(f)


def iso(t):
    return t.strftime("%Y-%m-%dT%H:%M:%S.000Z")


def generated(name, days, end):
    """WHOOP records of `days` days up to `end`, newest first, as WHOOP sends them."""
    out = []
    for d in range(days):
        wake = end - datetime.timedelta(days=d)
        start = wake - datetime.timedelta(hours=8)
        cycle_id = 100000 + days - d
        if name == "cycle":
            out.append({"id": cycle_id, "start": iso(start), "end": None if d == 0 else iso(wake + datetime.timedelta(hours=16)),
                        "score_state": "SCORED",
                        "score": {"strain": 8 + d % 10 * 0.7, "kilojoule": 9000 + d * 11, "average_heart_rate": 70 + d % 9}})
        elif name == "sleep":
            out.append({"id": "s-%d" % d, "cycle_id": cycle_id, "start": iso(start), "end": iso(wake), "nap": False,
                        "score_state": "SCORED",
                        "score": {"stage_summary": {"total_in_bed_time_milli": 28800000, "total_awake_time_milli": 1800000,
                                                    "total_light_sleep_time_milli": 12600000,
                                                    "total_slow_wave_sleep_time_milli": 7200000,
                                                    "total_rem_sleep_time_milli": 7200000, "disturbance_count": d % 12},
                                  "respiratory_rate": 15.2, "sleep_efficiency_percentage": 91, "sleep_performance_percentage": 84,
                                  "sleep_consistency_percentage": 77,
                                  "sleep_needed": {"baseline_milli": 27000000, "need_from_sleep_debt_milli": 900000}}})
        elif name == "recovery":
            out.append({"cycle_id": cycle_id, "sleep_id": "s-%d" % d, "created_at": iso(wake + datetime.timedelta(minutes=20)),
                        "score_state": "SCORED",
                        "score": {"recovery_score": 40 + d % 50, "resting_heart_rate": 52 + d % 7, "hrv_rmssd_milli": 60.5 + d % 20,
                                  "spo2_percentage": 96.4, "skin_temp_celsius": 33.71}})
        elif name == "workout":
            ws = wake + datetime.timedelta(hours=3)
            out.append({"id": "w-%d" % d, "start": iso(ws), "end": iso(ws + datetime.timedelta(minutes=45)), "sport_name": "running",
                        "score_state": "SCORED",
                        "score": {"strain": 11.26, "average_heart_rate": 141, "max_heart_rate": 172, "kilojoule": 2100,
                                  "distance_meter": 7400, "zone_durations": {"zone_two_milli": 1200000, "zone_three_milli": 900000}}})
    return out


class Fake(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, code, body, headers=()):
        data = body if isinstance(body, bytes) else json.dumps(body).encode()
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_oauth(self, path, fields):
        with lock:
            with open(REQUEST_LOG, "a") as f:
                f.write(json.dumps({"method": self.command, "collection": "oauth", "path": path,
                                    "query": {k: v for k, v in fields.items() if k not in ("client_secret", "code_verifier")},
                                    "token": ""}) + "\n")

    def authorize(self, query):
        fields = {k: v[0] for k, v in query.items()}
        self.log_oauth("/oauth/oauth2/auth", fields)
        if fields.get("response_type") != "code" or fields.get("code_challenge_method") != "S256" \
                or not fields.get("code_challenge") or not fields.get("redirect_uri"):
            return self.answer(400, {"error": "invalid_request"})
        with lock:
            code = "code-%d" % (len(codes) + 1)
            codes[code] = (fields["code_challenge"], fields.get("client_id"), fields["redirect_uri"])
        target = fields["redirect_uri"] + "?" + urllib.parse.urlencode({"code": code, "state": fields.get("state", "")})
        self.send_response(302)
        self.send_header("Location", target)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_POST(self):
        s = scenario()
        url = urllib.parse.urlparse(self.path)
        length = int(self.headers.get("Content-Length", "0") or 0)
        form = {k: v[0] for k, v in urllib.parse.parse_qs(self.rfile.read(length).decode(), keep_blank_values=True).items()}
        if url.path != "/oauth/oauth2/token":
            return self.answer(404, {"message": "no such path body-secret"})
        self.log_oauth(url.path, form)
        client = s.get("client", {})
        if client and (form.get("client_id") != client.get("id") or form.get("client_secret") != client.get("secret")):
            return self.answer(401, {"error": "invalid_client"})
        if form.get("grant_type") == "authorization_code":
            with lock:
                kept = codes.pop(form.get("code", ""), None)
            verifier = form.get("code_verifier", "").encode()
            digest = base64.urlsafe_b64encode(hashlib.sha256(verifier).digest()).rstrip(b"=").decode()
            if kept is None or digest != kept[0] or form.get("redirect_uri") != kept[2]:
                return self.answer(400, {"error": "invalid_grant"})
        elif not (form.get("grant_type") == "refresh_token" and form.get("refresh_token") == "r1"):
            return self.answer(400, {"error": "invalid_grant"})
        tokens = s.get("tokens", [])
        return self.answer(200, {"access_token": tokens[0] if tokens else "none", "refresh_token": "r1",
                                 "expires_in": 3600, "token_type": "bearer", "scope": "offline"})

    def do_GET(self):
        s = scenario()
        url = urllib.parse.urlparse(self.path)
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        if url.path == "/oauth/oauth2/auth":
            return self.authorize(query)
        collection = None
        if url.path in WHOOP:
            collection = "whoop." + WHOOP[url.path]
        else:
            for part, kind in FITBIT:
                if part in url.path and (url.path.startswith("/1/") or url.path.startswith("/1.2/")):
                    collection = "fitbit." + kind
        auth = self.headers.get("Authorization", "")
        token = auth[len("Bearer "):] if auth.startswith("Bearer ") else ""
        with lock:
            counts[collection] = counts.get(collection, 0) + 1
            n = counts[collection]
            with open(REQUEST_LOG, "a") as f:
                f.write(json.dumps({"method": "GET", "collection": collection, "path": url.path,
                                    "query": {k: v[0] for k, v in query.items()}, "token": token}) + "\n")
        delay = s.get("delay", {}).get(collection)
        if delay:
            time.sleep(delay)
        if collection is None:
            return self.answer(404, {"message": "no such path body-secret"})
        if token not in s.get("tokens", []):
            return self.answer(401, {"message": "token not valid body-secret"})
        script = s.get("script", {}).get(collection, [])
        status = script[n - 1] if n <= len(script) else 200
        if status == "text":
            return self.answer(200, b"<html>not json body-secret</html>")
        if status != 200:
            headers = []
            if status == 429 and collection in s.get("retryAfter", {}):
                headers.append(("Retry-After", s["retryAfter"][collection]))
            return self.answer(status, {"message": "failure %d body-secret" % status}, headers)
        if collection.startswith("fitbit."):
            return self.answer(200, s.get("fitbit", {}).get(collection[len("fitbit."):], {}))
        return self.whoop_page(s, collection, query)

    def whoop_page(self, s, collection, query):
        name = collection[len("whoop."):]
        limit = int(query.get("limit", ["10"])[0])
        if limit > 25 or "start" not in query:
            return self.answer(400, {"message": "bad query body-secret"})
        datetime.datetime.strptime(query["start"][0], "%Y-%m-%dT%H:%M:%SZ")
        offset = int(query.get("nextToken", ["0"])[0])
        if collection in s.get("endless", []):
            records = [{"id": offset + i, "start": "2026-01-01T00:00:00Z", "score_state": "PENDING_SCORE"} for i in range(limit)]
            return self.answer(200, {"records": records, "next_token": str(offset + limit)})
        if "generate" in s:
            g = s["generate"]
            end = datetime.datetime.strptime(g["end"], "%Y-%m-%dT%H:%M:%SZ")
            records = generated(name, g["days"], end)
        else:
            records = s.get("whoop", {}).get(name, [])
        page = records[offset:offset + limit]
        body = {"records": page}
        if offset + limit < len(records):
            body["next_token"] = str(offset + limit)
        return self.answer(200, body)


class Server(ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A sync that stops drops its other requests: their broken pipes are no fault.
        if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            super().handle_error(request, client_address)


server = Server(("127.0.0.1", 0), Fake)
server.daemon_threads = True
with open(PORT_FILE + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
import os
os.rename(PORT_FILE + ".tmp", PORT_FILE)
server.serve_forever()
