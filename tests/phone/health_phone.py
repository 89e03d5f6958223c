#!/usr/bin/python3
"""The reference phone (reference_phone.py) in a session with a paired computer, waiting for the
computer's "pullHealth". In "answer" it replies with a healthKit batch (steps of DAY) and reads
events until that request's "finished"; in "resend" it then waits for the next "pullHealth" and
sends the same batch again, as a phone that missed the reply does; in "ignore" it reads the asks
and answers nothing for LINGER seconds.

Usage: health_phone.py PORT MODE --key-file FILE [--day EPOCH] [--linger S]; prints one JSON object.
"""
import argparse
import base64
import json
import os
import socket
import sys
import time
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference_phone  # noqa: E402

BATCH_ID = "5A7B9C1D-2E3F-4051-8263-7485960A1B2C"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port", type=int)
    parser.add_argument("mode", choices=["answer", "resend", "ignore"])
    parser.add_argument("--key-file", required=True)
    parser.add_argument("--device", default="6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8")
    parser.add_argument("--day", type=float, default=1773792000.0)
    parser.add_argument("--linger", type=float, default=5)
    args = parser.parse_args()
    with open(args.key_file) as f:
        key = base64.b64decode(f.read(), validate=True)
    phone = reference_phone.Phone(args.port)
    phone.handshake(uuid.UUID(args.device), key, False)
    out = {"events": []}
    phone.sock.settimeout(30)
    first = phone.receive()
    out["events"].append(first)
    if args.mode in ("answer", "resend"):
        assert first == {"pullHealth": {}}, first
        for attempt in range(2 if args.mode == "resend" else 1):
            if attempt:
                again = phone.receive()
                out["events"].append(again)
                assert again == {"pullHealth": {}}, again
            phone.send({"healthKit": {"id": BATCH_ID, "batch": {
                "days": [{"day": args.day, "values": {"steps": 8123}}], "readings": [], "nights": [], "workouts": [],
                "source": "Ana's phone"}}})
            while True:
                event = phone.receive()
                out["events"].append(event)
                if "finished" in event:
                    out["finished"] = event["finished"]
                    break
    else:
        deadline = time.monotonic() + args.linger
        while time.monotonic() < deadline:
            phone.sock.settimeout(max(0.05, deadline - time.monotonic()))
            try:
                out["events"].append(phone.receive())
            except (socket.timeout, TimeoutError):
                break
            except reference_phone.Closed:
                break
    print(json.dumps(out))


if __name__ == "__main__":
    main()
