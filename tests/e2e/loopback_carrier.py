#!/usr/bin/python3
"""A loopback stand-in for InPost's public tracking endpoint over TLS: GET /v1/tracking/<number>
answers with the JSON in ANSWER_FILE (read at each request, so the run can move the parcel on;
a missing file answers 404). Each asked path is appended to LOG.

Usage: loopback_carrier.py PORT_FILE CERT KEY ANSWER_FILE LOG"""
import ssl
import sys
from http.server import BaseHTTPRequestHandler, HTTPServer

PORT_FILE, CERT, KEY, ANSWER_FILE, LOG = sys.argv[1:6]


class Carrier(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(LOG, "a") as f:
            f.write(self.path + "\n")
        try:
            with open(ANSWER_FILE, "rb") as f:
                body = f.read()
            code = 200 if self.path.startswith("/v1/tracking/") else 404
        except OSError:
            body, code = b'{"error":"not_found"}', 404
        self.send_response(code)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


server = HTTPServer(("127.0.0.1", 0), Carrier)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(CERT, KEY)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(PORT_FILE + ".part", "w") as f:
    f.write(str(server.server_address[1]))
import os  # noqa: E402
os.rename(PORT_FILE + ".part", PORT_FILE)
server.serve_forever()
