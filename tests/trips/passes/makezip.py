#!/usr/bin/env python3
"""Makes the zip archives the wallet pass tests read, with Python's zipfile.

makezip.py pass OUT PASSJSON   a wallet pass: pass.json (deflated), icon.png, manifest.json, signature
makezip.py docx OUT            a Word document (zip with [Content_Types].xml, word/document.xml)
makezip.py bomb OUT            pass.json of 64 MiB of blanks, deflated to a few kilobytes
makezip.py lying OUT           pass.json of 2 MiB whose directory entries claim 100 bytes
makezip.py nested OUT PASSJSON pass.json only inside a folder ("pass/pass.json")
makezip.py many OUT PASSJSON   a pass with 5,000 other entries
"""
import struct
import sys
import zipfile

kind, out = sys.argv[1], sys.argv[2]
passjson = open(sys.argv[3], 'rb').read() if len(sys.argv) > 3 else b'{}'
D = zipfile.ZIP_DEFLATED

with zipfile.ZipFile(out, 'w') as z:
    if kind == 'pass':
        z.writestr('pass.json', passjson, compress_type=D)
        z.writestr('icon.png', b'\x89PNG\r\n\x1a\n' + bytes(64))
        z.writestr('manifest.json', b'{"pass.json":"0"}')
        z.writestr('signature', bytes(32))
    elif kind == 'docx':
        z.writestr('[Content_Types].xml', b'<?xml version="1.0"?><Types/>', compress_type=D)
        z.writestr('word/document.xml', b'<w:document>M1DOE/JOHN</w:document>', compress_type=D)
    elif kind == 'bomb':
        z.writestr('pass.json', b' ' * (64 * 1024 * 1024), compress_type=D)
    elif kind == 'lying':
        z.writestr('pass.json', b'{"a":"' + b'x' * (2 * 1024 * 1024) + b'"}', compress_type=D)
    elif kind == 'nested':
        z.writestr('pass/pass.json', passjson, compress_type=D)
    elif kind == 'many':
        z.writestr('pass.json', passjson, compress_type=D)
        for i in range(5000):
            z.writestr('f%d' % i, b'')
    else:
        sys.exit('unknown kind ' + kind)

if kind == 'lying':
    data = bytearray(open(out, 'rb').read())
    # local header: uncompressed size at offset 22; central directory entry: at offset 24
    struct.pack_into('<I', data, 22, 100)
    cd = data.rfind(b'PK\x01\x02')
    struct.pack_into('<I', data, cd + 24, 100)
    open(out, 'wb').write(bytes(data))
