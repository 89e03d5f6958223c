#!/usr/bin/python3
"""Plays a receiving mail provider for the sender check's tests.

Signs a message for the domain given (argument 1) with a fresh RSA key and selector "sel",
optionally changes its body after signing ("tamper" as argument 2), verifies the signature with
python3-dkim against that key, and prints the message as the provider would store it: its own
Authentication-Results field on top ("mx.provider.test"), then the signed message.
"""
import subprocess
import sys
import tempfile

import dkim

domain = sys.argv[1]
tamper = len(sys.argv) > 2 and sys.argv[2] == "tamper"

with tempfile.TemporaryDirectory() as folder:
    subprocess.run(["openssl", "genrsa", "-out", folder + "/key.pem", "2048"],
                   check=True, capture_output=True)
    public = subprocess.run(["openssl", "rsa", "-in", folder + "/key.pem", "-pubout", "-outform", "DER"],
                            check=True, capture_output=True).stdout
    with open(folder + "/key.pem", "rb") as f:
        private = f.read()

import base64
record = b"v=DKIM1; k=rsa; p=" + base64.b64encode(public)

message = (
    "From: Billing <billing@" + domain + ">\r\n"
    "To: user@provider.test\r\n"
    "Subject: Your bill\r\n"
    "Message-ID: <bill-1@" + domain + ">\r\n"
    "\r\n"
    "Total 84,50 EUR due 3 March.\r\n"
).encode()

signature = dkim.sign(message, b"sel", domain.encode(), private,
                      include_headers=[b"from", b"to", b"subject", b"message-id"])
signed = signature + message
if tamper:
    signed = signed.replace(b"84,50", b"8450,00")


def dns(name, timeout=5):
    return record if name == b"sel._domainkey." + domain.encode() + b"." else None


ok = dkim.verify(signed, dnsfunc=dns)
result = "pass" if ok else "fail"
header = ("Authentication-Results: mx.provider.test;\r\n"
          "\tdkim=" + result + " header.d=" + domain + " header.s=sel;\r\n"
          "\tspf=none smtp.mailfrom=" + domain + "\r\n")
sys.stdout.buffer.write(header.encode() + signed)
