#!/usr/bin/python3
"""The reference phone (reference_phone.py) in a session with a paired computer, doing what a
phone's health and today pages do: a photo of a plate sent (PHOTO, a JPEG); a photo of a receipt
(RECEIPT) sent, sent again as the same request (the phone didn't hear the answer), and sent once
more as a new request (the phone lost track of it); a health batch with
the steps of DAY (the start of a day, seconds since 1970) sent as the phone's Apple Health, a glass of water
logged now, the health page read, the water taken back and the health page read again, a payment
logged, and the money page and today's view read. Every reply is printed as it came.

Usage: today_phone.py PORT --key-file FILE --photo FILE --receipt FILE --day EPOCH [--device UUID]; prints one JSON
object.
"""
import argparse
import base64
import json
import os
import sys
import time
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference_phone  # noqa: E402

PHOTO = "1C2D3E4F-5A6B-4C7D-8E9F-A0B1C2D3E4F5"
WATER = "2D3E4F5A-6B7C-4D8E-9FA0-B1C2D3E4F5A6"
UNLOG = "3E4F5A6B-7C8D-4E9F-A0B1-C2D3E4F5A6B7"
PAYMENT = "4F5A6B7C-8D9E-4FA0-B1C2-D3E4F5A6B7C8"
BATCH = "5B6C7D8E-9FA0-4B1C-82D3-E4F5A6B7C8D9"
RECEIPT = "6C7D8E9F-A0B1-4C2D-93E4-F5A6B7C8D9EA"
RECEIPT_AGAIN = "7D8E9FA0-B1C2-4D3E-A4F5-A6B7C8D9EAFB"


def until_finished(phone, request_id):
    """The events of one request up to and with its "finished"; a pullHealth on the way is kept
    apart (the computer asks for health data whenever it likes)."""
    events = []
    while True:
        event = phone.receive()
        if "pullHealth" in event:
            continue
        events.append(event)
        if "finished" in event and event["finished"]["id"].upper() == request_id:
            return events


def reply(phone, kind):
    """The next event of `kind`, passing over the computer's own pullHealth."""
    while True:
        event = phone.receive()
        if kind in event:
            return event[kind]
        if "pullHealth" not in event:
            raise SystemExit("expected %s, got %s" % (kind, json.dumps(event)[:400]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port", type=int)
    parser.add_argument("--key-file", required=True)
    parser.add_argument("--photo", required=True)
    parser.add_argument("--receipt", required=True)
    parser.add_argument("--day", type=float, required=True)
    parser.add_argument("--device", default="6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8")
    args = parser.parse_args()
    with open(args.key_file) as f:
        key = base64.b64decode(f.read(), validate=True)
    with open(args.photo, "rb") as f:
        photo = f.read()
    with open(args.receipt, "rb") as f:
        receipt = f.read()
    phone = reference_phone.Phone(args.port)
    phone.handshake(uuid.UUID(args.device), key, False)
    phone.sock.settimeout(60)
    out = {}

    phone.send({"photo": {"id": PHOTO, "image": reference_phone.b64(photo)}})
    out["photo"] = until_finished(phone, PHOTO)

    receipt_request = {"photo": {"id": RECEIPT, "image": reference_phone.b64(receipt)}}
    phone.send(receipt_request)
    out["receipt"] = until_finished(phone, RECEIPT)
    phone.send(receipt_request)
    out["receiptResent"] = until_finished(phone, RECEIPT)
    phone.send({"photo": {"id": RECEIPT_AGAIN, "image": reference_phone.b64(receipt)}})
    out["receiptAgain"] = until_finished(phone, RECEIPT_AGAIN)

    phone.send({"healthKit": {"id": BATCH, "batch": {
        "days": [{"day": args.day, "values": {"steps": 8123}}], "readings": [], "nights": [], "workouts": [],
        "source": "Ana's phone"}}})
    out["batch"] = until_finished(phone, BATCH)

    out["waterAt"] = time.time()
    phone.send({"log": {"id": WATER, "entry": {"kind": "water", "value": 250, "date": out["waterAt"], "note": None}}})
    out["water"] = until_finished(phone, WATER)
    phone.send({"health": {}})
    out["health"] = reply(phone, "health")
    out["healthAt"] = time.time()
    phone.send({"unlog": {"id": UNLOG, "log": WATER}})
    out["unlog"] = until_finished(phone, UNLOG)
    phone.send({"health": {}})
    out["healthAfter"] = reply(phone, "health")

    out["paidAt"] = time.time()
    phone.send({"log": {"id": PAYMENT, "entry": {"kind": "payment", "value": 18.4, "date": out["paidAt"],
                                                 "note": json.dumps({"merchant": "Trattoria Roma"})}}})
    out["payment"] = until_finished(phone, PAYMENT)
    phone.send({"money": {}})
    out["money"] = reply(phone, "money")
    phone.send({"today": {}})
    out["today"] = reference_phone.check_today_event({"today": reply(phone, "today")})
    print(json.dumps(out))


if __name__ == "__main__":
    main()
