#!/usr/bin/env python3
"""Writes a Maildir of N messages for the mail benchmarks and indexes it with notmuch.

usage: make_maildir.py ROOT COUNT   (ROOT/mail is the store, ROOT/notmuch-config its config)
Messages are built with Python's email package; one folder "work/INBOX" holds them all.
"""
import email.message, email.utils, os, subprocess, sys, time

root, count = sys.argv[1], int(sys.argv[2])
store = os.path.join(root, "mail")
box = os.path.join(store, "work", "INBOX")
for sub in ("cur", "new", "tmp"):
    os.makedirs(os.path.join(box, sub), exist_ok=True)
now = int(time.time())
template = email.message.EmailMessage()
for i in range(count):
    m = email.message.EmailMessage()
    m["From"] = f"Sender {i % 977} <sender{i % 977}@example.org>"
    m["To"] = "me@example.net"
    m["Subject"] = f"Message number {i}"
    m["Date"] = email.utils.formatdate(now - (count - i) * 60)
    m["Message-ID"] = f"<bench-{i}@example.org>"
    m.set_content(f"Body of message {i}.\n")
    flags = "RS" if i % 3 == 0 else "S"
    with open(os.path.join(box, "cur", f"{now}.{i}.bench:2,{flags}"), "wb") as f:
        f.write(bytes(m))
config = os.path.join(root, "notmuch-config")
with open(config, "w") as f:
    f.write(f"[database]\npath={store}\n[maildir]\nsynchronize_flags=true\n[new]\ntags=\n")
env = dict(os.environ, NOTMUCH_CONFIG=config, LC_ALL="C.UTF-8")
t = time.time()
subprocess.run(["notmuch", "new", "--quiet"], env=env, check=True)
print(f"indexed {count} messages in {time.time() - t:.1f} s")
