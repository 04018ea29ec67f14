#!/usr/bin/env python3
"""The boot-executable writer: data at console addresses, the disc file table,
and its refusals."""
import os
import struct
import subprocess
import sys
import tempfile

MKBOOT = sys.argv[1]
failures = 0


def check(name, cond, detail=""):
    global failures
    if not cond:
        failures += 1
        print("FAIL %s %s" % (name, detail))


def run(args):
    p = subprocess.run([sys.executable, MKBOOT] + args, capture_output=True, text=True)
    return p.returncode, p.stdout, p.stderr


with tempfile.TemporaryDirectory() as d:
    out = os.path.join(d, "text.bin")
    blob = os.path.join(d, "blob.bin")
    pack = os.path.join(d, "pack.bin")
    with open(blob, "wb") as f:
        f.write(b"\xAA\xBB\xCC")
    with open(pack, "wb") as f:
        f.write(struct.pack("<I", 0x12345678) + b"\0" * 5000)

    rc, so, se = run(["--words", "0x80080894=0x80011C92,7", "--halves", "0x80010010=0xFFFF,-2",
                      "--bytes", "0x80097864=1", "--blob", "0x80010020=" + blob,
                      "--file-entry", "29=300," + pack, out])
    check("lays down", rc == 0, se)
    text = open(out, "rb").read() if rc == 0 else b""
    check("size padded to sectors", len(text) == 0x88000 and len(text) % 2048 == 0, len(text))
    check("printed", so.strip() == "%s %d" % (out, len(text)), so)

    def word(a):
        return struct.unpack_from("<I", text, a - 0x80010000)[0]

    if text:
        check("words", word(0x80080894) == 0x80011C92 and word(0x80080898) == 7)
        check("halves", text[0x10:0x14] == b"\xFF\xFF\xFE\xFF", text[0x10:0x14].hex())
        check("bytes", text[0x87864] == 1)
        check("blob", text[0x20:0x23] == b"\xAA\xBB\xCC")
        e = 0x80082CD0 + 12 * 29
        check("file entry", (word(e), word(e + 4), word(e + 8)) == (300, 5004, 0x12345678),
              (word(e), word(e + 4), hex(word(e + 8))))
        check("the rest is zero", len(text) - text.count(0) == 21, len(text) - text.count(0))

    for args, message in [
        (["--words", "0x80010000=1", "--bytes", "0x80010003=2"], "overlaps"),
        (["--words", "0x8000FFFC=1"], "is outside"),
        (["--words", "0x801FFFFC=1,2"], "is outside"),
        (["--bytes", "0x80010000=256"], "does not fit 8 bits"),
        (["--words", "0x80010000"], "expected ADDR=VALUES"),
        (["--blob", "0x80010000=" + os.path.join(d, "none")], "No such file"),
        (["--size", "1"], "unknown option --size"),
        ([], "no output file given"),
    ]:
        target = os.path.join(d, "refused.bin")
        rc, so, se = run(args + ([target] if args else []))
        check("refuses %s" % args, rc == 2 and se.startswith("mkboot.py: ") and message in se, (rc, se))
        check("writes nothing for %s" % args, not os.path.exists(target))

sys.exit(1 if failures else 0)
