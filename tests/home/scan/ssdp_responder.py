#!/usr/bin/env python3
"""Loopback SSDP devices for the home scan's tests.

Listens on 127.0.0.1 (a port of the system's choosing, printed as the first line of standard
output) for M-SEARCH requests and answers each valid one as every device of a JSON list does:
[{"from": "127.0.0.2", "text": "HTTP/1.1 200 OK\r\n...", "delay": 0.1}, ...]. "{from}" in a text
is replaced by the address it is sent from. A request that is no valid SSDP search gets no
answer and is reported on standard error, so a malformed search finds nothing.
"""
import json
import socket
import sys
import threading
import time


def valid_search(data: bytes) -> bool:
    try:
        text = data.decode("ascii")
    except UnicodeDecodeError:
        return False
    if not text.endswith("\r\n\r\n"):
        return False
    lines = text[:-4].split("\r\n")
    if lines[0] != "M-SEARCH * HTTP/1.1":
        return False
    headers = {}
    for line in lines[1:]:
        name, sep, value = line.partition(":")
        if not sep:
            return False
        headers[name.strip().upper()] = value.strip()
    return (headers.get("MAN") == '"ssdp:discover"' and headers.get("HOST") == "239.255.255.250:1900"
            and headers.get("MX", "").isdigit() and bool(headers.get("ST")))


def main() -> None:
    devices = json.load(open(sys.argv[1], encoding="utf-8"))
    senders = {}
    for device in devices:
        address = device.get("from", "127.0.0.1")
        if address not in senders:
            s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            s.bind((address, 0))
            senders[address] = s
    listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    listener.bind(("127.0.0.1", 0))
    print(listener.getsockname()[1], flush=True)

    def answer(device, to):
        time.sleep(float(device.get("delay", 0)))
        address = device.get("from", "127.0.0.1")
        senders[address].sendto(device["text"].replace("{from}", address).encode("utf-8"), to)

    while True:
        data, requester = listener.recvfrom(65536)
        if not valid_search(data):
            print("not an SSDP search: %r" % data, file=sys.stderr, flush=True)
            continue
        for device in devices:
            threading.Thread(target=answer, args=(device, requester), daemon=True).start()


if __name__ == "__main__":
    main()
