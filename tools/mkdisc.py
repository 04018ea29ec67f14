#!/usr/bin/env python3
"""Writes a test disc: a cue sheet and a BIN of raw Mode 2 sectors (2,352 bytes)
holding an ISO 9660 file system with the files asked for.

usage: mkdisc.py [options] OUT.cue
  --file NAME=PATH[,lba=N]       a file of Mode 2 Form 1 sectors in the root directory
  --exe NAME=PATH[,key=value...] a PS-X EXE whose text is PATH's bytes; keys: text (load
                                 address, default 0x80010000), pc (default = text), gp,
                                 bss (ADDR+SIZE), stack (default 0x801FFFF0), text_size
                                 (the header's value; default the text's length padded
                                 to 2,048), lba
  --xa NAME=PATH[,file=F][,channel=C][,coding=X][,lba=N]
                                 XA audio: PATH is cut into 2,304-byte sound groups,
                                 one Form 2 sector each (real-time audio submode)
  --volume ID                    the volume identifier (default QOR_TEST)
  --bin NAME                     the BIN's file name (default OUT with .bin)
  --sectors N                    pad the image with empty Form 1 sectors to N sectors

Files are placed after the root directory in the order given unless lba= puts them
at a sector of their own. The list of files with their first sector and size is
printed, one "NAME LBA SIZE" line each.

pc_game boots a disc whose root directory holds the boot executable QUENDRAL.EXE:
give it with --exe QUENDRAL.EXE=TEXT.bin.
"""
import argparse
import os
import struct
import sys

SECTOR = 2352
USER = 2048
FORM2_USER = 2324
XA_GROUPS = 2304
SYNC = b"\x00" + b"\xff" * 10 + b"\x00"

# Subheader submode bits.
SM_EOR, SM_DATA, SM_AUDIO, SM_FORM2, SM_RT, SM_EOF = 0x01, 0x08, 0x04, 0x20, 0x40, 0x80


# --- EDC (CRC-32 of polynomial 0xD8018001, reflected) and ECC (RSPC P and Q parity) ---

def _edc_table():
    t = []
    for i in range(256):
        e = i
        for _ in range(8):
            e = (e >> 1) ^ (0xD8018001 if e & 1 else 0)
        t.append(e)
    return t


EDC_TABLE = _edc_table()


def edc(data):
    e = 0
    for b in data:
        e = EDC_TABLE[(e ^ b) & 0xFF] ^ (e >> 8)
    return e


# GF(2^8) with x^8 + x^4 + x^3 + x^2 + 1: f = multiply by alpha, b = divide by (1 + alpha).
ECC_F = [((i << 1) ^ (0x11D if i & 0x80 else 0)) & 0xFF for i in range(256)]
ECC_B = [0] * 256
for _i in range(256):
    ECC_B[_i ^ ECC_F[_i]] = _i


def _ecc_block(s, major_count, minor_count, major_mult, minor_inc, dest):
    size = major_count * minor_count
    for major in range(major_count):
        index = (major >> 1) * major_mult + (major & 1)
        a = b = 0
        for _ in range(minor_count):
            t = s[12 + index]
            index += minor_inc
            if index >= size:
                index -= size
            a ^= t
            b ^= t
            a = ECC_F[a]
        a = ECC_B[ECC_F[a] ^ b]
        s[dest + major] = a
        s[dest + major + major_count] = a ^ b


def ecc(s):
    """P and Q parity of a Mode 2 Form 1 sector (bytearray), with its header taken as zero."""
    header = bytes(s[12:16])
    s[12:16] = b"\0\0\0\0"
    _ecc_block(s, 86, 24, 2, 86, 0x81C)
    _ecc_block(s, 52, 43, 86, 88, 0x8C8)
    s[12:16] = header


# --- sectors ---

def bcd(v):
    return ((v // 10) << 4) | (v % 10)


def header(lba):
    a = lba + 150
    return bytes([bcd(a // 4500), bcd(a // 75 % 60), bcd(a % 75), 2])


def form1(lba, data, submode=SM_DATA, file_no=0, channel=0):
    s = bytearray(SECTOR)
    s[0:12] = SYNC
    s[12:16] = header(lba)
    sub = bytes([file_no, channel, submode, 0])
    s[16:24] = sub + sub
    s[24:24 + len(data)] = data
    struct.pack_into("<I", s, 2072, edc(s[16:2072]))
    ecc(s)
    return bytes(s)


def form2(lba, data, submode, file_no, channel, coding):
    s = bytearray(SECTOR)
    s[0:12] = SYNC
    s[12:16] = header(lba)
    sub = bytes([file_no, channel, submode | SM_FORM2, coding])
    s[16:24] = sub + sub
    s[24:24 + len(data)] = data
    struct.pack_into("<I", s, 2348, edc(s[16:2348]))
    return bytes(s)


# --- PS-X EXE ---

def build_exe(text, text_addr=0x80010000, pc=None, gp=0, bss=(0, 0), stack=0x801FFFF0, text_size=None):
    padded = text + b"\0" * (-len(text) % USER)
    h = bytearray(USER)
    h[0:8] = b"PS-X EXE"
    struct.pack_into("<7I", h, 0x10, text_addr if pc is None else pc, gp, text_addr,
                     len(padded) if text_size is None else text_size, 0, 0, 0)
    struct.pack_into("<3I", h, 0x28, bss[0], bss[1], stack)
    return bytes(h) + padded


# --- ISO 9660 ---

def both16(v):
    return struct.pack("<H", v) + struct.pack(">H", v)


def both32(v):
    return struct.pack("<I", v) + struct.pack(">I", v)


DATE7 = bytes([99, 1, 1, 0, 0, 0, 0])  # 1999-01-01 00:00:00 UTC
DATE17 = b"1999010100000000\0"


def xa_attr(is_dir, form2_file):
    # CD-ROM XA system use: group and user id, attributes (read/execute for all, then
    # Form 1, Form 2 + interleaved, or directory), "XA", file number, reserved.
    attrs = 0x0555 | (0x8800 if is_dir else 0x3000 if form2_file else 0x0800)
    return struct.pack(">HHH", 0, 0, attrs) + b"XA" + b"\0" * 6


def dir_record(name_bytes, lba, size, is_dir, form2_file=False):
    n = len(name_bytes)
    pad = b"\0" if n % 2 == 0 else b""
    su = xa_attr(is_dir, form2_file)
    length = 33 + n + len(pad) + len(su)
    r = bytearray()
    r += bytes([length, 0]) + both32(lba) + both32(size) + DATE7
    r += bytes([0x02 if is_dir else 0x00, 0, 0]) + both16(1) + bytes([n]) + name_bytes + pad + su
    assert len(r) == length
    return bytes(r)


def pad_str(s, n):
    b = s.encode("ascii")[:n]
    return b + b" " * (n - len(b))


class Entry:
    def __init__(self, name, kind, data, opts):
        self.name = name
        self.kind = kind  # "file" or "xa"
        self.data = data
        self.opts = opts
        self.lba = None

    def sectors(self):
        if self.kind == "xa":
            return max(1, -(-len(self.data) // XA_GROUPS))
        return max(1, -(-len(self.data) // USER))

    def size(self):
        # An XA file's directory size counts 2,048 bytes per sector, as XA discs record it.
        return self.sectors() * USER if self.kind == "xa" else len(self.data)


def parse_spec(text):
    name, _, rest = text.partition("=")
    if not name or not rest:
        sys.exit("mkdisc: expected NAME=PATH[,key=value...], got %r" % text)
    parts = rest.split(",")
    opts = {}
    for p in parts[1:]:
        k, _, v = p.partition("=")
        opts[k] = v
    return name.upper(), parts[0], opts


def num(v):
    return int(v, 0)


def layout(entries, first_free):
    taken = {}
    for e in entries:
        if "lba" in e.opts:
            e.lba = num(e.opts["lba"])
            for s in range(e.lba, e.lba + e.sectors()):
                if s < first_free or s in taken:
                    sys.exit("mkdisc: %s at sector %d overlaps the file system or %s" % (e.name, s, taken.get(s, "")))
                taken[s] = e.name
    nxt = first_free
    for e in entries:
        if e.lba is not None:
            continue
        while any(s in taken for s in range(nxt, nxt + e.sectors())):
            nxt += 1
        e.lba = nxt
        for s in range(nxt, nxt + e.sectors()):
            taken[s] = e.name
        nxt += e.sectors()
    return max([first_free] + [e.lba + e.sectors() for e in entries])


def build(entries, volume="QOR_TEST", min_sectors=0):
    """Returns the BIN's bytes; fills each entry's lba."""
    names = [e.name for e in entries]
    if len(set(names)) != len(names):
        sys.exit("mkdisc: a file name is given twice")
    for e in entries:
        if len(e.name) > 30 or not all(c.isalnum() or c in "._" for c in e.name):
            sys.exit("mkdisc: %r is not an ISO 9660 file name" % e.name)
    ordered = sorted(entries, key=lambda e: e.name)

    # Root directory records, never across a sector boundary.
    def root_records(root_lba, root_size):
        recs = [dir_record(b"\0", root_lba, root_size, True), dir_record(b"\1", root_lba, root_size, True)]
        for e in ordered:
            recs.append(dir_record((e.name + ";1").encode("ascii"), e.lba or 0, e.size(), False, e.kind == "xa"))
        out = bytearray()
        for r in recs:
            if len(out) // USER != (len(out) + len(r) - 1) // USER:
                out += b"\0" * (-len(out) % USER)
            out += r
        out += b"\0" * (-len(out) % USER)
        return bytes(out)

    root_lba = 22
    root_sectors = len(root_records(root_lba, 0)) // USER
    root_size = root_sectors * USER
    first_free = root_lba + root_sectors
    total = max(layout(entries, first_free), min_sectors)
    root = root_records(root_lba, root_size)

    path_l = bytes([1, 0]) + struct.pack("<I", root_lba) + struct.pack("<H", 1) + b"\0\0"
    path_m = bytes([1, 0]) + struct.pack(">I", root_lba) + struct.pack(">H", 1) + b"\0\0"

    pvd = bytearray(USER)
    pvd[0:7] = b"\x01CD001\x01"
    pvd[8:40] = pad_str("PLAYSTATION", 32)
    pvd[40:72] = pad_str(volume, 32)
    pvd[80:88] = both32(total)
    pvd[120:124] = both16(1)
    pvd[124:128] = both16(1)
    pvd[128:132] = both16(USER)
    pvd[132:140] = both32(len(path_l) - 2)
    struct.pack_into("<I", pvd, 140, 18)
    struct.pack_into(">I", pvd, 148, 20)
    pvd[156:190] = dir_record(b"\0", root_lba, root_size, True)[:34]
    pvd[156] = 34
    pvd[190:318] = pad_str(volume, 128)
    for off, n in ((318, 128), (446, 128), (574, 128), (702, 37), (739, 37), (776, 37)):
        pvd[off:off + n] = pad_str("", n)
    for off in (813, 830):
        pvd[off:off + 17] = DATE17
    for off in (847, 864):
        pvd[off:off + 17] = b"0" * 16 + b"\0"
    pvd[881] = 1
    pvd[1024:1032] = b"CD-XA001"
    term = bytearray(USER)
    term[0:7] = b"\xffCD001\x01"

    out = bytearray()
    owner = {}
    for e in entries:
        for s in range(e.lba, e.lba + e.sectors()):
            owner[s] = e
    for lba in range(total):
        if lba < 16:
            out += form1(lba, b"")
        elif lba == 16:
            out += form1(lba, pvd, SM_DATA | SM_EOR)
        elif lba == 17:
            out += form1(lba, term, SM_DATA | SM_EOR | SM_EOF)
        elif lba in (18, 19):
            out += form1(lba, path_l if lba == 18 else b"", SM_DATA | SM_EOR)
        elif lba in (20, 21):
            out += form1(lba, path_m if lba == 20 else b"", SM_DATA | SM_EOR)
        elif root_lba <= lba < first_free:
            k = lba - root_lba
            last = k == root_sectors - 1
            out += form1(lba, root[k * USER:(k + 1) * USER], SM_DATA | ((SM_EOR | SM_EOF) if last else 0))
        elif lba in owner:
            e = owner[lba]
            k = lba - e.lba
            last = k == e.sectors() - 1
            if e.kind == "xa":
                chunk = e.data[k * XA_GROUPS:(k + 1) * XA_GROUPS]
                sm = SM_AUDIO | SM_RT | ((SM_EOR | SM_EOF) if last else 0)
                out += form2(lba, chunk, sm, num(e.opts.get("file", "1")), num(e.opts.get("channel", "0")),
                             num(e.opts.get("coding", "0x01")))
            else:
                chunk = e.data[k * USER:(k + 1) * USER]
                out += form1(lba, chunk, SM_DATA | ((SM_EOR | SM_EOF) if last else 0))
        else:
            out += form1(lba, b"")
    return bytes(out)


def write_atomic(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main(argv):
    ap = argparse.ArgumentParser(usage=argparse.SUPPRESS, description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("cue")
    ap.add_argument("--file", action="append", default=[])
    ap.add_argument("--exe", action="append", default=[])
    ap.add_argument("--xa", action="append", default=[])
    ap.add_argument("--volume", default="QOR_TEST")
    ap.add_argument("--bin")
    ap.add_argument("--sectors", type=int, default=0)
    a = ap.parse_args(argv)

    entries = []
    for spec in a.file:
        name, path, opts = parse_spec(spec)
        entries.append(Entry(name, "file", open(path, "rb").read(), opts))
    for spec in a.exe:
        name, path, opts = parse_spec(spec)
        kw = {}
        for k in ("text", "pc", "gp", "stack", "text_size"):
            if k in opts:
                kw["text_addr" if k == "text" else k] = num(opts[k])
        if "bss" in opts:
            addr, _, size = opts["bss"].partition("+")
            kw["bss"] = (num(addr), num(size))
        entries.append(Entry(name, "file", build_exe(open(path, "rb").read(), **kw), opts))
    for spec in a.xa:
        name, path, opts = parse_spec(spec)
        entries.append(Entry(name, "xa", open(path, "rb").read(), opts))

    data = build(entries, a.volume, a.sectors)
    cue = os.path.abspath(a.cue)
    bin_name = a.bin or os.path.splitext(os.path.basename(cue))[0] + ".bin"
    write_atomic(os.path.join(os.path.dirname(cue), bin_name), data)
    write_atomic(cue, ('FILE "%s" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n' % bin_name).encode())
    for e in entries:
        print(e.name, e.lba, e.size())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
