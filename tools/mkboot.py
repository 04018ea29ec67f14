#!/usr/bin/env python3
"""Writes the text of a test boot executable: data laid down at console
addresses (dispatch tables of console function addresses, constant tables,
the disc file table), for `mkdisc.py --exe NAME=OUT` to put behind a PS-X EXE
header.

usage: mkboot.py [options] OUT
  --base ADDR               the text's load address (default 0x80010000)
  --words ADDR=W[,W...]     32-bit little-endian words from ADDR
  --halves ADDR=H[,H...]    16-bit little-endian words from ADDR
  --bytes ADDR=B[,B...]     bytes from ADDR
  --blob ADDR=PATH          a file's bytes from ADDR
  --file-entry N=LBA,PATH   entry N of the disc file table: first sector LBA, the
                            size of PATH and its first 32-bit word (the check word);
                            put PATH on the disc at that sector (mkdisc.py's lba=)
  --file-table ADDR         where the disc file table lies (default 0x80082CD0)

Numbers are decimal or 0x-prefixed hexadecimal. Every place must lie from the
base up to 0x80200000, and no two may overlap. The text runs from the base to
the last byte laid down, padded with zeros to a multiple of 2,048 bytes. Prints
"OUT SIZE". Errors print "mkboot.py: MESSAGE" and exit with code 2, writing nothing.
"""
import os
import struct
import sys

RAM_END = 0x80200000
SECTOR = 2048
FILE_ENTRY = 12


class Refused(Exception):
    pass


def number(text, what):
    try:
        return int(text, 0)
    except ValueError:
        raise Refused(f"{what}: not a number: {text!r}")


def split_at(arg, opt):
    if "=" not in arg:
        raise Refused(f"{opt} {arg!r}: expected ADDR=VALUES")
    left, right = arg.split("=", 1)
    return left, right


def packed(values, fmt, bits, what):
    out = b""
    for v in values.split(","):
        n = number(v.strip(), what)
        if n < -(1 << (bits - 1)) or n >= 1 << bits:
            raise Refused(f"{what}: {v.strip()} does not fit {bits} bits")
        out += struct.pack(fmt, n & ((1 << bits) - 1))
    return out


def parse(argv):
    base, table, out = 0x80010000, 0x80082CD0, None
    places, entries = [], []  # (address, bytes, what)
    i = 0
    while i < len(argv):
        a = argv[i]
        if a in ("-h", "--help"):
            print(__doc__.strip())
            sys.exit(0)
        if a.startswith("--"):
            if i + 1 >= len(argv):
                raise Refused(f"{a} needs a value")
            v = argv[i + 1]
            i += 2
            if a == "--base":
                base = number(v, a)
            elif a == "--file-table":
                table = number(v, a)
            elif a in ("--words", "--halves", "--bytes"):
                at, values = split_at(v, a)
                fmt, bits = {"--words": ("<I", 32), "--halves": ("<H", 16), "--bytes": ("<B", 8)}[a]
                places.append((number(at, a), packed(values, fmt, bits, f"{a} {v}"), f"{a} {v}"))
            elif a == "--blob":
                at, path = split_at(v, a)
                try:
                    with open(path, "rb") as f:
                        data = f.read()
                except OSError as e:
                    raise Refused(f"{a} {v}: {e.strerror}")
                places.append((number(at, a), data, f"{a} {v}"))
            elif a == "--file-entry":
                n, rest = split_at(v, a)
                if "," not in rest:
                    raise Refused(f"{a} {v}: expected N=LBA,PATH")
                lba, path = rest.split(",", 1)
                try:
                    with open(path, "rb") as f:
                        data = f.read()
                except OSError as e:
                    raise Refused(f"{a} {v}: {e.strerror}")
                check = struct.unpack("<I", (data + b"\0" * 4)[:4])[0]
                entries.append((number(n, a), number(lba, a), len(data), check, f"{a} {v}"))
            else:
                raise Refused(f"unknown option {a}")
        else:
            if out is not None:
                raise Refused(f"one output only: {out!r} and {a!r}")
            out = a
            i += 1
    if out is None:
        raise Refused("no output file given")
    if base & 3 or not 0x80000000 <= base < RAM_END:
        raise Refused(f"--base 0x{base:08X}: not a word-aligned address of console RAM")
    for n, lba, size, check, what in entries:
        if n < 0 or lba < 0:
            raise Refused(f"{what}: negative entry or sector")
        places.append((table + FILE_ENTRY * n, struct.pack("<III", lba, size, check), what))
    return base, out, places


def build(base, places):
    end = base
    for at, data, what in places:
        if at < base or at + len(data) > RAM_END:
            raise Refused(f"{what}: 0x{at:08X}..0x{at + len(data):08X} is outside 0x{base:08X}..0x{RAM_END:08X}")
        end = max(end, at + len(data))
    spans = sorted((at, at + len(data), what) for at, data, what in places if data)
    for (a0, a1, wa), (b0, b1, wb) in zip(spans, spans[1:]):
        if b0 < a1:
            raise Refused(f"{wb} overlaps {wa}")
    size = max(SECTOR, (end - base + SECTOR - 1) // SECTOR * SECTOR)
    text = bytearray(size)
    for at, data, _ in places:
        text[at - base:at - base + len(data)] = data
    return bytes(text)


def main(argv):
    try:
        base, out, places = parse(argv)
        text = build(base, places)
    except Refused as e:
        print(f"mkboot.py: {e}", file=sys.stderr)
        return 2
    tmp = out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(text)
    os.replace(tmp, out)
    print(f"{out} {len(text)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
