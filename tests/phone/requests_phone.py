#!/usr/bin/python3
"""The reference phone (reference_phone.py) asking a paired computer what a phone asks of it:
the money page, a payment sent twice and taken back, and today's view with its boarding passes.

Usage: requests_phone.py PORT --key-file FILE [--device UUID]; prints one JSON object.
"""
import argparse
import base64
import json
import os
import sys
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference_phone  # noqa: E402

PAYMENT = "7A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9"
UNLOG = "8B2C3D4E-5F60-4172-8384-A5B6C7D8E9FA"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port", type=int)
    parser.add_argument("--key-file", required=True)
    parser.add_argument("--device", default="6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8")
    args = parser.parse_args()
    with open(args.key_file) as f:
        key = base64.b64decode(f.read(), validate=True)
    phone = reference_phone.Phone(args.port)
    phone.handshake(uuid.UUID(args.device), key, False)
    out = {}

    phone.send({"money": {}})
    out["money"] = phone.receive()

    payment = {"log": {"id": PAYMENT, "entry": {"kind": "payment", "value": 12.5, "date": 1773820800.25,
                                                "note": json.dumps({"merchant": "Trattoria Roma", "currency": "CHF"})}}}
    phone.send(payment)
    out["paid"] = phone.receive()
    phone.send(payment)  # the phone didn't hear the answer and sends it again
    out["paidAgain"] = phone.receive()
    phone.send({"money": {}})
    out["moneyAfter"] = phone.receive()
    phone.send({"unlog": {"id": UNLOG, "log": PAYMENT}})
    out["unlogged"] = phone.receive()

    phone.send({"today": {}})
    today = reference_phone.check_today_event(phone.receive())
    passes = today.get("boardingPasses", [])
    out["passes"] = [{"id": p["id"], "format": p["format"], "code": p["code"],
                      "walletBytes": len(base64.b64decode(p["wallet"], validate=True)) if "wallet" in p else None}
                     for p in passes]
    out["looseEnds"] = today.get("looseEnds")
    print(json.dumps(out))


if __name__ == "__main__":
    main()
