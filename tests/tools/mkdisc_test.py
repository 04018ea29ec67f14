#!/usr/bin/env python3
"""The disc writer's images as independent readers see them (cd-info, cd-read,
xorriso), and its EDC/ECC against the parity equations of the CD-ROM standard."""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

MKDISC = sys.argv[1]
failures = 0


def check(name, cond, detail=""):
    global failures
    if not cond:
        failures += 1
        print("FAIL %s %s" % (name, detail))


def need(tool):
    if not shutil.which(tool):
        print("FAIL %s is not installed (tools/deps.sh installs it)" % tool)
        sys.exit(1)


# --- independent parity checks ---

def gf_mul(a, b):
    r = 0
    while b:
        if b & 1:
            r ^= a
        a <<= 1
        if a & 0x100:
            a ^= 0x11D
        b >>= 1
    return r


def gf_pow_alpha(n):
    r = 1
    for _ in range(n):
        r = gf_mul(r, 2)
    return r


ALPHA = [gf_pow_alpha(i) for i in range(64)]


def syndromes_zero(vec):
    """H = [[1 ... 1], [alpha^(n-1) ... alpha, 1]] applied to one codeword."""
    s0 = s1 = 0
    n = len(vec)
    for k, v in enumerate(vec):
        s0 ^= v
        s1 ^= gf_mul(ALPHA[n - 1 - k], v)
    return s0 == 0 and s1 == 0


def ecc_ok(sector):
    """P and Q parity of a Mode 2 Form 1 sector, the header counted as zero."""
    s = bytearray(sector)
    s[12:16] = b"\0\0\0\0"
    words = s[12:12 + 2340]  # header .. Q parity as 1,170 16-bit words (byte pairs)
    # P: 43 columns of 26 words (24 + 2 parity), each byte half a codeword.
    for col in range(43):
        for half in range(2):
            vec = [words[2 * (col + 43 * k) + half] for k in range(26)]
            if not syndromes_zero(vec):
                return False
    # Q: 26 diagonals of 45 words over the 1,118 words before the Q parity.
    for row in range(26):
        for half in range(2):
            vec = [words[2 * ((43 * row + 44 * k) % 1118) + half] for k in range(43)]
            vec += [words[2 * (1118 + row) + half], words[2 * (1118 + 26 + row) + half]]
            if not syndromes_zero(vec):
                return False
    return True


def poly_mul(a, b):
    r = 0
    while b:
        if b & 1:
            r ^= a
        a <<= 1
        b >>= 1
    return r


# EDC generator (x^16 + x^15 + x^2 + 1)(x^16 + x^2 + x + 1), fed least significant bit first.
EDC_POLY = poly_mul((1 << 16) | (1 << 15) | (1 << 2) | 1, (1 << 16) | (1 << 2) | (1 << 1) | 1)


def edc_bitwise(data):
    rev = int(bin(EDC_POLY & 0xFFFFFFFF)[2:].zfill(32)[::-1], 2)
    e = 0
    for byte in data:
        e ^= byte
        for _ in range(8):
            e = (e >> 1) ^ (rev if e & 1 else 0)
    return e


def sectors(path):
    d = open(path, "rb").read()
    return [d[i:i + 2352] for i in range(0, len(d), 2352)]


def main():
    for t in ("cd-info", "cd-read", "xorriso"):
        need(t)
    work = tempfile.mkdtemp(prefix="qor-mkdisc-")
    try:
        run(work)
    finally:
        shutil.rmtree(work)
    print("%d failure(s)" % failures)
    return 1 if failures else 0


def run(work):
    def put(name, data):
        p = os.path.join(work, name)
        open(p, "wb").write(data)
        return p

    text = bytes((i * 37 + 11) & 0xFF for i in range(5000))
    data = bytes((i * 91 + (i >> 9)) & 0xFF for i in range(10000))
    tiny = b"xyz"
    xa = bytes((i * 13) & 0xFF for i in range(2304 * 2 + 100))
    args = [sys.executable, MKDISC, os.path.join(work, "d.cue"),
            "--exe", "QUENDRAL.EXE=%s,text=0x80020000,bss=0x80030000+0x100" % put("text", text),
            "--file", "DATA.BIN=%s" % put("data", data),
            "--file", "TINY.DAT=%s,lba=60" % put("tiny", tiny),
            "--xa", "MUSIC.XA=%s,file=1,channel=3" % put("xa", xa)]
    r = subprocess.run(args, capture_output=True, text=True)
    check("writer runs", r.returncode == 0, r.stderr)
    listing = {}
    for line in r.stdout.split("\n"):
        if line:
            n, lba, size = line.split()
            listing[n] = (int(lba), int(size))
    check("listing", set(listing) == {"QUENDRAL.EXE", "DATA.BIN", "TINY.DAT", "MUSIC.XA"}, r.stdout)
    check("lba= places a file", listing.get("TINY.DAT") == (60, 3), str(listing))
    cue = open(os.path.join(work, "d.cue"), "rb").read()
    check("cue sheet", cue == b'FILE "d.bin" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n', cue)

    secs = sectors(os.path.join(work, "d.bin"))
    check("sector count", len(secs) == 61, str(len(secs)))

    # Every sector: sync, its own header position, mode 2, doubled subheader, EDC/ECC.
    xa_lba = listing["MUSIC.XA"][0]
    for lba, s in enumerate(secs):
        a = lba + 150
        hdr = bytes([int(str(a // 4500), 16), int(str(a // 75 % 60), 16), int(str(a % 75), 16), 2])
        ok = s[:12] == b"\0" + b"\xff" * 10 + b"\0" and s[12:16] == hdr and s[16:20] == s[20:24]
        check("sector %d framing" % lba, ok)
        if s[18] & 0x20:
            check("sector %d form 2 EDC" % lba, struct.unpack_from("<I", s, 2348)[0] == edc_bitwise(s[16:2348]))
        else:
            check("sector %d EDC" % lba, struct.unpack_from("<I", s, 2072)[0] == edc_bitwise(s[16:2072]))
            check("sector %d ECC" % lba, ecc_ok(s))
    check("XA sectors are real-time audio on their channel",
          all(secs[xa_lba + k][16:20] == bytes([1, 3, 0x64 | (0x81 if k == 2 else 0), 1]) for k in range(3)),
          str([secs[xa_lba + k][16:20].hex() for k in range(3)]))
    check("XA payload", b"".join(secs[xa_lba + k][24:24 + 2304] for k in range(3))[:len(xa)] == xa)

    # The parity check itself catches a flipped byte anywhere it covers, the header excepted.
    for off in (24, 1000, 2071, 2075, 2100, 2300, 2351):
        bad = bytearray(secs[23])
        bad[off] ^= 0x40
        check("flip at %d is caught" % off, not ecc_ok(bad))
    bad = bytearray(secs[23])
    bad[13] ^= 1
    check("mode 2 parity leaves the header out", ecc_ok(bad))

    # libcdio reads the file system through the cue sheet.
    r = subprocess.run(["cd-info", "--no-cddb", "--no-device-info", "--iso9660", "--cue-file",
                        os.path.join(work, "d.cue")], capture_output=True, text=True)
    seen = {m.group(3).upper(): (int(m.group(1)), int(m.group(2)))
            for m in re.finditer(r"- \[LSN\s+(\d+)\]\s+(\d+) .*?\s(\S+)\n", r.stdout)}
    check("cd-info lists the files", seen == listing, "%r vs %r" % (seen, listing))
    check("cd-info finds the XA volume", "CD-ROM with ISO 9660 filesystem" in r.stdout and "XA" in r.stdout)

    def cd_read(mode, lba, n):
        out = os.path.join(work, "read.bin")
        subprocess.run(["cd-read", "--cue-file", os.path.join(work, "d.cue"), "-m", mode, "-s", str(lba),
                        "-n", str(n), "-o", out], capture_output=True)
        return open(out, "rb").read() if os.path.exists(out) else b""

    exe = cd_read("m2f1", listing["QUENDRAL.EXE"][0], 4)
    check("cd-read: the EXE header", exe[:8] == b"PS-X EXE" and struct.unpack_from("<4I", exe, 0x10) ==
          (0x80020000, 0, 0x80020000, 6144) and struct.unpack_from("<3I", exe, 0x28) ==
          (0x80030000, 0x100, 0x801FFFF0), exe[:64].hex())
    check("cd-read: the EXE text", exe[2048:2048 + len(text)] == text and exe[2048 + len(text):] == bytes(
        6144 - len(text)))
    check("cd-read: a data file", cd_read("m2f1", listing["DATA.BIN"][0], 5)[:len(data)] == data)

    # xorriso on the 2,048-byte user data of the same image.
    iso = os.path.join(work, "d.iso")
    open(iso, "wb").write(b"".join(s[24:24 + 2048] for s in secs))
    ext = os.path.join(work, "ext")
    r = subprocess.run(["xorriso", "-indev", iso, "-osirrox", "on", "-extract", "/", ext],
                       capture_output=True, text=True)
    check("xorriso extracts", r.returncode == 0, r.stderr[-400:])
    for name, want in (("DATA.BIN", data), ("TINY.DAT", tiny)):
        p = os.path.join(ext, name)
        check("xorriso: " + name, os.path.exists(p) and open(p, "rb").read() == want)

    # A root directory of more than one sector: records never straddle a boundary.
    args = [sys.executable, MKDISC, os.path.join(work, "m.cue")]
    for i in range(60):
        args += ["--file", "F%02d_LONG_NAME_FOR_SPACE.DAT=%s" % (i, os.path.join(work, "tiny"))]
    r = subprocess.run(args, capture_output=True, text=True)
    check("many files", r.returncode == 0, r.stderr)
    r = subprocess.run(["cd-info", "--no-cddb", "--no-device-info", "--iso9660", "--cue-file",
                        os.path.join(work, "m.cue")], capture_output=True, text=True)
    check("cd-info lists all 60", len(re.findall(r"f\d\d_long_name_for_space\.dat", r.stdout)) == 60)

    # --help gives the whole usage and names the boot executable pc_game needs.
    r = subprocess.run([sys.executable, MKDISC, "--help"], capture_output=True, text=True)
    check("--help", r.returncode == 0 and "usage: mkdisc.py [options] OUT.cue" in r.stdout and
          "--xa NAME=PATH" in r.stdout and "QUENDRAL.EXE" in r.stdout, r.stdout[:400])

    # Refused input.
    for extra in (["--file", "BAD NAME=%s" % os.path.join(work, "tiny")],
                  ["--file", "A.DAT=%s,lba=5" % os.path.join(work, "tiny")],
                  ["--file", "A.DAT=%s" % os.path.join(work, "tiny"), "--file", "a.dat=%s" % os.path.join(work, "tiny")]):
        r = subprocess.run([sys.executable, MKDISC, os.path.join(work, "x.cue")] + extra, capture_output=True, text=True)
        check("refused %r" % extra, r.returncode != 0 and "mkdisc:" in r.stderr, r.stderr)


if __name__ == "__main__":
    sys.exit(main())
