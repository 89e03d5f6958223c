#!/usr/bin/python3
"""A reference phone for the link tests: the connecting side of the link handshake, the sealed
numbered envelopes and the request and event messages, written from the wire format alone on
libsodium (python3-nacl: X25519, ChaCha20-Poly1305) with HKDF-SHA256 from Python's hmac.

Usage: reference_phone.py PORT SCENARIO [options]; prints one JSON object with what it saw. With
--listen FILE the phone is called instead: it listens on the loopback, writes its port to FILE
and runs the scenario on the first call (PORT is then unused).
"""
import argparse
import base64
import hashlib
import hmac
import json
import os
import socket
import struct
import sys
import time
import uuid

import nacl.bindings as sodium

# The link's fixed labels: the phone uses the same bytes as the computer.
INFO_PHONE_TO_COMPUTER = b"mivel-v1-x25519 phone->computer"
INFO_COMPUTER_TO_PHONE = b"mivel-v1-x25519 computer->phone"
PAIRING_LABEL = "mivel-pair:"
ALPHABET = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789"
LARGEST_BODY = 31457280


def hkdf_sha256(ikm, salt, info, length=32):
    prk = hmac.new(salt, ikm, hashlib.sha256).digest()
    out, block, counter = b"", b"", 1
    while len(out) < length:
        block = hmac.new(prk, block + info + bytes([counter]), hashlib.sha256).digest()
        out += block
        counter += 1
    return out[:length]


def pairing_key(code):
    kept = "".join(c for c in code.upper() if c in ALPHABET)
    return hashlib.sha256((PAIRING_LABEL + kept).encode("utf-8")).digest()


def b64(data):
    return base64.b64encode(data).decode("ascii")


def compact(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False).encode("utf-8")


class Closed(Exception):
    pass


class Phone:
    def __init__(self, port, record=None, listen=None):
        if listen:
            # Called by the computer: listen on the loopback, tell the port, take one call.
            server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            server.bind(("127.0.0.1", 0))
            server.listen(1)
            server.settimeout(60)
            with open(listen + ".part", "w") as f:
                f.write(str(server.getsockname()[1]))
            os.rename(listen + ".part", listen)
            self.sock, _ = server.accept()
            self.sock.settimeout(20)
            server.close()
        else:
            self.sock = socket.create_connection(("127.0.0.1", port), timeout=20)
        self.sent_bytes = bytearray()
        self.record = record
        self.send_key = self.receive_key = None
        self.sent = self.received = 0
        self.last_frame_in = None

    def raw(self, data):
        self.sent_bytes += data
        self.sock.sendall(data)

    def frame(self, body):
        self.raw(struct.pack(">I", len(body)) + body)

    def exactly(self, n):
        out = b""
        while len(out) < n:
            got = self.sock.recv(n - len(out))
            if not got:
                raise Closed()
            out += got
        return out

    def read_frame(self):
        (n,) = struct.unpack(">I", self.exactly(4))
        assert n <= LARGEST_BODY
        body = self.exactly(n) if n else b""
        self.last_frame_in = struct.pack(">I", n) + body
        return body

    def seal(self, seq, body):
        nonce = os.urandom(12)
        text = compact({"seq": seq, "body": body})
        return nonce + sodium.crypto_aead_chacha20poly1305_ietf_encrypt(text, None, nonce, self.send_key)

    def send(self, body):
        self.sent += 1
        self.frame(self.seal(self.sent, body))

    def receive(self):
        box = self.read_frame()
        assert len(box) >= 28, "short box"
        text = sodium.crypto_aead_chacha20poly1305_ietf_decrypt(box[12:], None, box[:12], self.receive_key)
        envelope = json.loads(text)
        assert envelope["seq"] == self.received + 1, "out of order: %r" % envelope["seq"]
        self.received = envelope["seq"]
        return envelope["body"]

    def handshake(self, device, key, pairing, name="Test phone", hello_extra=None, share=True):
        private = os.urandom(32)
        public = sodium.crypto_scalarmult_base(private)
        nonce = os.urandom(32)
        hello = {"version": 1, "device": str(device).upper(), "name": name, "nonce": b64(nonce), "pairing": pairing}
        if share:
            hello["share"] = b64(public)
        if hello_extra:
            hello.update(hello_extra)
        self.frame(compact(hello))
        challenge = json.loads(self.read_frame())
        their_nonce = base64.b64decode(challenge["nonce"], validate=True)
        their_share = base64.b64decode(challenge["share"], validate=True)
        assert len(their_nonce) == 32 and len(their_share) == 32
        secret = sodium.crypto_scalarmult(private, their_share)
        salt = nonce + their_nonce
        self.send_key = hkdf_sha256(key + secret, salt, INFO_PHONE_TO_COMPUTER)
        self.receive_key = hkdf_sha256(key + secret, salt, INFO_COMPUTER_TO_PHONE)
        self.send({"device": str(device).upper()})
        welcome = self.receive()
        return challenge, welcome

    def wait_closed(self):
        try:
            while self.sock.recv(65536):
                pass
        except (ConnectionResetError, socket.timeout):
            pass
        return True


def check_today_event(event):
    """The today event as the phone reads it: one key, the snapshot under "_0"."""
    assert list(event.keys()) == ["today"], event.keys()
    snapshot = event["today"]["_0"]
    required = {"greeting": str, "date": (int, float), "evening": bool, "events": list, "todo": list,
                "calorieGoal": int, "proteinGoal": int, "currency": str, "renewals": list}
    for key, kind in required.items():
        assert isinstance(snapshot[key], kind), key
    for value in snapshot.values():
        assert value is not None, "null written"
    return snapshot


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port", type=int)
    parser.add_argument("scenario")
    parser.add_argument("--device", default="6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8")
    parser.add_argument("--code", default="")
    parser.add_argument("--key-file", default="")
    parser.add_argument("--record", default="")
    parser.add_argument("--name", default="Test phone")
    parser.add_argument("--linger", type=float, default=0)
    parser.add_argument("--listen", default="")
    args = parser.parse_args()
    device = uuid.UUID(args.device)
    out = {"scenario": args.scenario}
    phone = Phone(args.port, listen=args.listen or None)
    try:
        s = args.scenario
        if s in ("pair", "wrongcode"):
            challenge, welcome = phone.handshake(device, pairing_key(args.code), True)
            out["challenge"] = challenge
            out["welcome"] = welcome
            key = base64.b64decode(welcome["deviceKey"], validate=True)
            out["deviceKeyLength"] = len(key)
            with open(args.key_file, "w") as f:
                f.write(b64(key))
            out["pullHealth"] = phone.receive()
            phone.send({"today": {}})
            out["today"] = check_today_event(phone.receive())
            phone.send({"ask": {"id": "1e9c3c54-79b0-4b8e-9d2e-5f0a1b2c3d4e", "text": "What did I spend?", "photo": None,
                                "newer": True}})
            out["askReply"] = phone.receive()
        elif s == "pair-hangup":
            # Pairing as a real phone does it: the Welcome brings the key, then the computer hangs up.
            challenge, welcome = phone.handshake(device, pairing_key(args.code), True, name=args.name)
            out["challenge"] = challenge
            out["welcome"] = welcome
            key = base64.b64decode(welcome["deviceKey"], validate=True)
            out["deviceKeyLength"] = len(key)
            with open(args.key_file, "w") as f:
                f.write(b64(key))
            out["closed"] = phone.wait_closed()
        elif s == "pair-reconnect":
            # Pairs, and the moment the Welcome is in, connects again with the key it brought.
            challenge, welcome = phone.handshake(device, pairing_key(args.code), True, name=args.name)
            key = base64.b64decode(welcome["deviceKey"], validate=True)
            out["deviceKeyLength"] = len(key)
            with open(args.key_file, "w") as f:
                f.write(b64(key))
            again = Phone(args.port)
            try:
                _, second = again.handshake(device, key, False, name=args.name)
                out["reconnectWelcome"] = second
            except (Closed, ConnectionResetError, BrokenPipeError):
                out["reconnectRefused"] = True
        elif s == "session":
            # A paired phone's session: a log request and a snapshot request, then waits for the
            # computer to hang up (or closes after --linger seconds).
            with open(args.key_file) as f:
                key = base64.b64decode(f.read(), validate=True)
            challenge, welcome = phone.handshake(device, key, False, name=args.name)
            out["welcome"] = welcome
            phone.send({"teleport": {"to": "Mars"}})
            phone.send({"log": {"id": "2C4D6E8F-0A1B-4C2D-9E3F-4A5B6C7D8E9F", "entry": {
                "kind": "water", "value": 250, "date": 1767225600.25, "note": None}}})
            out["logReply"] = phone.receive()
            phone.sock.settimeout(args.linger if args.linger > 0 else 20)
            try:
                while phone.sock.recv(65536):
                    pass
                out["hungUp"] = True
            except ConnectionResetError:
                out["hungUp"] = True
            except socket.timeout:
                out["hungUp"] = False
        elif s in ("reconnect", "replay-source"):
            with open(args.key_file) as f:
                key = base64.b64decode(f.read(), validate=True)
            challenge, welcome = phone.handshake(device, key, False)
            out["challenge"] = challenge
            out["welcome"] = welcome
            out["pullHealth"] = phone.receive()
            phone.send({"healthKit": {"id": "0B6F7E3C-1D2A-4B5C-8D9E-0F1A2B3C4D5E", "batch": {
                "days": [{"day": 1767225600.5, "values": {"steps": 812.6}}], "readings": [], "nights": [],
                "workouts": [{"start": 1767225600, "end": 1767229200, "activity": "run", "zones": [10, 10, 10, 10, 10]}],
                "source": "Health"}}})
            out["healthKitReply"] = phone.receive()
            phone.send({"log": {"id": "2C4D6E8F-0A1B-4C2D-9E3F-4A5B6C7D8E9F", "entry": {
                "kind": "water", "value": 250, "date": 1767225600.25, "note": None}}})
            out["logReply"] = phone.receive()
            phone.send({"editMeal": {"id": "3D5E7F90-1B2C-4D3E-8F40-5B6C7D8E9FA0", "meal": "4e6f8091-2c3d-4e4f-9051-6c7d8e9fa0b1",
                                     "items": []}})
            out["editReply"] = phone.receive()
            phone.send({"money": {}})
            out["money"] = phone.receive()
            if s == "replay-source":
                with open(args.record, "wb") as f:
                    f.write(bytes(phone.sent_bytes))
        elif s == "replay":
            with open(args.record, "rb") as f:
                phone.raw(f.read())
            out["challengeSeen"] = bool(json.loads(phone.read_frame()).get("share"))
            out["closed"] = phone.wait_closed()
        elif s == "wrongkey":
            challenge, welcome = phone.handshake(device, b"\x07" * 32, False)
        elif s in ("bitflip", "reflect", "unknown", "reorder", "replay-envelope", "truncated", "oversize-envelope"):
            with open(args.key_file) as f:
                key = base64.b64decode(f.read(), validate=True)
            phone.handshake(device, key, False)
            out["pullHealth"] = phone.receive()
            pull_frame = phone.last_frame_in
            if s == "bitflip":
                box = bytearray(phone.seal(2, {"today": {}}))
                box[20] ^= 0x01
                phone.frame(bytes(box))
            elif s == "reflect":
                phone.raw(pull_frame)  # the computer's own envelope 2, sent straight back
            elif s == "unknown":
                phone.send({"teleport": {"to": "Mars"}})
                phone.send({"money": {}})
                out["money"] = phone.receive()
                print(json.dumps(out))
                return
            elif s == "reorder":
                third = phone.seal(3, {"health": {}})
                phone.frame(third)
            elif s == "replay-envelope":
                phone.send({"money": {}})
                replayed = bytes(phone.sent_bytes[-(4 + len(phone.seal(2, {"money": {}}))):])
                out["money"] = phone.receive()
                phone.raw(replayed)
            elif s == "truncated":
                whole = phone.seal(2, {"today": {}})
                phone.raw(struct.pack(">I", len(whole)) + whole[: len(whole) // 2])
                phone.sock.shutdown(socket.SHUT_WR)
            elif s == "oversize-envelope":
                phone.raw(struct.pack(">I", LARGEST_BODY + 1))
            out["closed"] = phone.wait_closed()
        elif s in ("noshare", "shortshare", "zeroshare", "version2", "shortnonce", "notjson"):
            nonce = os.urandom(32)
            hello = {"version": 1, "device": str(device).upper(), "name": "Test phone", "nonce": b64(nonce), "pairing": True,
                     "share": b64(sodium.crypto_scalarmult_base(os.urandom(32)))}
            if s == "noshare":
                del hello["share"]
            elif s == "shortshare":
                hello["share"] = b64(os.urandom(31))
            elif s == "zeroshare":
                hello["share"] = b64(bytes(32))
            elif s == "version2":
                hello["version"] = 2
            elif s == "shortnonce":
                hello["nonce"] = b64(os.urandom(16))
            phone.frame(b"not json" if s == "notjson" else compact(hello))
            try:
                phone.read_frame()
                out["challengeSeen"] = True
            except Closed:
                out["challengeSeen"] = False
        elif s == "oversize-hello":
            phone.raw(struct.pack(">I", 65537))
            out["closed"] = phone.wait_closed()
        elif s == "silent":
            out["closed"] = phone.wait_closed()
        else:
            raise SystemExit("unknown scenario " + s)
    except Closed:
        out["closedEarly"] = True
    except (ConnectionResetError, BrokenPipeError):
        out["closedEarly"] = True
    print(json.dumps(out))


if __name__ == "__main__":
    main()
