#!/usr/bin/python3
"""A loopback stand-in for Google's sign-in endpoints as the Gmail connector uses them: the
authorization page (sends the browser straight back with a code and the state it was given),
the token endpoint (checks the PKCE verifier against the challenge), the revoke endpoint
(each call appended to a log) and the Gmail profile (the address read from a file).

Usage: fake_google.py PORT_FILE ADDRESS_FILE REVOKE_LOG"""
import base64
import hashlib
import json
import sys
import urllib.parse
from http.server import BaseHTTPRequestHandler, HTTPServer

PORT_FILE, ADDRESS_FILE, REVOKE_LOG = sys.argv[1:4]
challenges = []


def address():
    with open(ADDRESS_FILE) as f:
        return f.read().strip()


class Google(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, code, body=b"{}", headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        query = urllib.parse.parse_qs(url.query)
        if url.path == "/o/oauth2/v2/auth":
            challenges.append(query["code_challenge"][0])
            back = query["redirect_uri"][0] + "?" + urllib.parse.urlencode(
                {"code": "4/code-%d" % len(challenges), "state": query["state"][0]})
            return self.answer(302, b"", [("Location", back)])
        if url.path == "/gmail/v1/users/me/profile":
            return self.answer(200, json.dumps({"emailAddress": address(), "historyId": "7"}).encode())
        self.answer(404)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0))).decode()
        form = urllib.parse.parse_qs(body)
        if self.path.startswith("/revoke"):
            with open(REVOKE_LOG, "a") as f:
                f.write(body + "\n")
            return self.answer(200)
        if self.path.startswith("/token"):
            verifier = form.get("code_verifier", [""])[0]
            digest = base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).rstrip(b"=").decode()
            if not challenges or digest != challenges[-1]:
                return self.answer(400, b'{"error":"invalid_grant","error_description":"Bad verifier"}')
            who = address()
            return self.answer(200, json.dumps({"access_token": "at-" + who, "refresh_token": "rt-" + who,
                                                "expires_in": 3599}).encode())
        self.answer(404)


server = HTTPServer(("127.0.0.1", 0), Google)
with open(PORT_FILE + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
import os  # noqa: E402
os.replace(PORT_FILE + ".tmp", PORT_FILE)
server.serve_forever()
