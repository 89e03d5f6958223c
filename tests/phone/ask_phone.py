#!/usr/bin/python3
"""The reference phone (reference_phone.py) in a session with a paired computer, asking the
assistant as the phone's question box does: one question, and every event it brings printed as
it came, up to and with the question's "finished". With --silent a confirmation the computer
puts to the phone is left unanswered (the computer declines it when its time is up); with
--answer yes|no it is answered at once. The seconds from each confirmation to the next event are
kept beside it. With --elsewhere yes|no each confirmation is first answered from a second session
of the same phone (which then asks for the money page, so that its answer was read before the
first session's own answer goes out).

Usage: ask_phone.py PORT --key-file FILE --text TEXT [--silent | --answer yes|no] [--elsewhere yes|no]
       [--id UUID] [--device UUID] [--wait SECONDS]; prints one JSON object.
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

QUESTION = "6A7B8C9D-0E1F-4A2B-8C3D-4E5F6A7B8C9D"


def answer_elsewhere(args, key, confirmation, yes):
    """Answers `confirmation` from a second session of the same phone; returns once that session's
    next request (the money page) was answered, so the answer was read."""
    other = reference_phone.Phone(args.port)
    other.handshake(uuid.UUID(args.device), key, False)
    other.sock.settimeout(30)
    other.send({"answer": {"confirm": confirmation, "yes": yes}})
    other.send({"money": {}})
    while "money" not in other.receive():
        pass
    other.sock.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port", type=int)
    parser.add_argument("--key-file", required=True)
    parser.add_argument("--text", required=True)
    parser.add_argument("--answer", choices=("yes", "no"))
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--elsewhere", choices=("yes", "no"))
    parser.add_argument("--id", default=QUESTION)
    parser.add_argument("--device", default="6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8")
    parser.add_argument("--wait", type=float, default=200)
    args = parser.parse_args()
    with open(args.key_file) as f:
        key = base64.b64decode(f.read(), validate=True)
    phone = reference_phone.Phone(args.port)
    phone.handshake(uuid.UUID(args.device), key, False)
    phone.sock.settimeout(args.wait)
    out = {"events": [], "confirmations": []}
    question = args.id.upper()
    phone.send({"ask": {"id": question, "text": args.text, "photo": None}})
    asked = None
    while True:
        event = phone.receive()
        if "pullHealth" in event:
            continue
        if asked is not None:
            out["confirmations"][-1]["secondsToNext"] = time.monotonic() - asked
            asked = None
        out["events"].append(event)
        if "confirm" in event:
            out["confirmations"].append({"confirm": event["confirm"]})
            if args.elsewhere:
                answer_elsewhere(args, key, event["confirm"]["request"], args.elsewhere == "yes")
            if args.answer:
                phone.send({"answer": {"confirm": event["confirm"]["request"], "yes": args.answer == "yes"}})
            asked = time.monotonic()
        if "finished" in event and event["finished"]["id"].upper() == question:
            break
    out["text"] = "".join(e["text"]["chunk"] for e in out["events"] if "text" in e)
    print(json.dumps(out))


if __name__ == "__main__":
    main()
