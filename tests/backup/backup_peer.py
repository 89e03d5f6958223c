#!/usr/bin/env python3
"""An independent reader and writer of Mivel backups (hashlib, cryptography, plistlib).

  backup_peer.py read  FILE PASSWORD OUTDIR   -> unpacks, prints JSON {"files":…, "bytes":…, "settings":…}
  backup_peer.py write FILE PASSWORD INDIR SETTINGS.plist -> writes a backup of INDIR's files
"""
import hashlib, json, os, struct, sys, base64, plistlib
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF
from cryptography.hazmat.primitives import hashes

MAGIC = b"MIVELBK1"
CHECK = b"Mivel backup check"
INFO = b"Mivel file key."

def file_key(key, salt):
    return HKDF(algorithm=hashes.SHA256(), length=32, salt=salt, info=INFO).derive(key)

def aad(i):
    return MAGIC + struct.pack(">Q", i)

def read(path, password, outdir):
    data = open(path, "rb").read()
    assert data[:8] == MAGIC
    (hl,) = struct.unpack(">I", data[8:12])
    header = json.loads(data[12:12 + hl])
    key = hashlib.pbkdf2_hmac("sha256", password.encode(), base64.b64decode(header["salt"]), header["iterations"], 32)
    fk = file_key(key, base64.b64decode(header["fileSalt"]))
    box = base64.b64decode(header["check"])
    assert AESGCM(fk).decrypt(box[:12], box[12:], MAGIC) == CHECK
    pos, index, current, out = 12 + hl, 0, None, {"files": 0, "bytes": 0, "settings": None, "paths": [], "compressed": 0}
    while True:
        (n,) = struct.unpack(">I", data[pos:pos + 4]); pos += 4
        rec = data[pos:pos + n]; pos += n
        plain = AESGCM(fk).decrypt(rec[:12], rec[12:], aad(index)); index += 1
        kind, flags, payload = plain[0], plain[1], plain[2:]
        if flags & 1:
            # No LZFSE decoder here: a compressed chunk is counted, not written out.
            assert kind == 2, "only file data is compressed"
            out["compressed"] += 1
            continue
        if kind == 1:
            entry = json.loads(payload)
            current = open(os.path.join(outdir, entry["path"].replace("/", "__")), "wb")
            out["paths"].append(entry["path"])
        elif kind == 2:
            current.write(payload)
        elif kind == 3:
            out["settings"] = {k: (v.isoformat() if hasattr(v, "isoformat") else (base64.b64encode(v).decode() if isinstance(v, bytes) else v))
                               for k, v in plistlib.loads(payload).items()} if payload else {}
        elif kind == 4:
            end = json.loads(payload)
            out["files"], out["bytes"] = end["files"], end["bytes"]
            assert pos == len(data), "bytes after the end record"
            break
    print(json.dumps(out))

def write(path, password, indir, settings_path):
    salt = os.urandom(16)
    key = hashlib.pbkdf2_hmac("sha256", password.encode(), salt, 600000, 32)
    file_salt = os.urandom(32)
    fk = AESGCM(file_key(key, file_salt))
    nonce = os.urandom(12)
    header = {"version": 1, "kdf": "pbkdf2-sha256", "iterations": 600000,
              "salt": base64.b64encode(salt).decode(), "fileSalt": base64.b64encode(file_salt).decode(),
              "check": base64.b64encode(nonce + fk.encrypt(nonce, CHECK, MAGIC)).decode(), "created": 788918400.5}
    h = json.dumps(header).encode()
    out = bytearray(MAGIC + struct.pack(">I", len(h)) + h)
    index = 0
    def record(kind, payload):
        nonlocal index
        n = os.urandom(12)
        box = n + fk.encrypt(n, bytes([kind, 0]) + payload, aad(index)); index += 1
        out.extend(struct.pack(">I", len(box)) + box)
    files = total = 0
    for name in sorted(os.listdir(indir)):
        content = open(os.path.join(indir, name), "rb").read()
        record(1, json.dumps({"path": "docs/" + name, "size": len(content), "modified": 700000000}).encode())
        for i in range(0, len(content), 4194304):
            record(2, content[i:i + 4194304])
        files += 1; total += len(content)
    record(3, open(settings_path, "rb").read())
    record(4, json.dumps({"files": files, "bytes": total}).encode())
    open(path, "wb").write(out)

if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(*sys.argv[2:5])
    else:
        write(*sys.argv[2:6])
