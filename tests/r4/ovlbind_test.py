#!/usr/bin/env python3
"""Family bindings: the entries a binding line makes, its exceptions, the rows
the table generator takes from it, the lines it refuses and the link check."""
import os
import subprocess
import sys
import tempfile

TOOLS = sys.argv[1]
failures = 0

MANIFEST = """# a test family
family walker
header game/stage/enemies/walker.h
links st03 st04
unlinked W_spare st04

W_run     (record, k)
W_turn    (record)
W_pick    (record, k.pick) = stg::W_pick_any
W_push    (record, n)
W_setup   (k)
W_spare   (record)
"""


def check(name, cond, detail=""):
    global failures
    if not cond:
        failures += 1
        print(f"FAIL {name}: {detail}")
    else:
        print(f"ok   {name}")


def run(sources, manifest=MANIFEST, tool="ovlbind.py", *extra):
    """Runs a tool over a tree of one manifest and the given sources."""
    with tempfile.TemporaryDirectory() as d:
        os.makedirs(os.path.join(d, "game", "stage", "enemies"))
        os.makedirs(os.path.join(d, "game", "stages"))
        open(os.path.join(d, "game", "stage", "enemies", "walker.rows"), "w").write(manifest)
        files = []
        for i, text in enumerate(sources):
            p = os.path.join(d, "game", "stages", f"m{i}.cpp")
            open(p, "w").write(text)
            files.append(p)
        lst = os.path.join(d, "list.txt")
        open(lst, "w").write("\n".join(files) + "\n")
        out = os.path.join(d, "out")
        os.makedirs(out)
        args = [sys.executable, os.path.join(TOOLS, tool), "--root", d, "--sources", lst]
        if tool == "r4gen.py":
            args += ["--out", os.path.join(out, "t.cpp")]
        elif "--check" not in extra:
            args += ["--out", out]
        r = subprocess.run(args + list(extra), capture_output=True, text=True)
        got = {}
        for dp, _, names in os.walk(out):
            for n in names:
                got[os.path.relpath(os.path.join(dp, n), out)] = open(os.path.join(dp, n)).read()
        return r.returncode, r.stdout + r.stderr, got


# The entries: shapes, the constant and its field, a different body, a
# routine left out, an address given.
rc, msg, out = run(["PC_R4_OVL_FAMILY(st03, walker, st03::kWalker)\n"
                    "PC_R4_OVL_FAMILY(st04, walker, st04::kWalker, skip(W_spare),\n"
                    "                 body(W_turn, stg::W_turn_slow), at(W_run, 0x80104000))\n"])
check("accepts", rc == 0, msg)
h3, h4 = out.get("bind/st03.h", ""), out.get("bind/st04.h", "")
for want in ["i32 W_run(Ps1Address record) { return stg::W_run(record, (K)); }",
             "i32 W_pick(Ps1Address record) { return stg::W_pick_any(record, (K).pick); }",
             "i32 W_push(Ps1Address record, i32 n) { return stg::W_push(record, n); }",
             "void W_setup() { stg::W_setup((K)); }",
             "i32 W_spare(Ps1Address record);",
             '#include "game/stage/enemies/walker.h"',
             "#define PC_R4_FAMILY_st03_walker(K)"]:
    check(f"st03 entry {want[:40]}", want in h3, h3)
check("skip leaves the row out", "W_spare" not in h4, h4)
check("body replaced", "return stg::W_turn_slow(record); }" in h4, h4)
check("address on the row", "PC_R4_OVL(st04, W_run, 0x80104000)" in h4, h4)
check("other rows placeholders", "PC_R4_OVL(st04, W_turn, PLACEHOLDER)" in h4, h4)
check("every overlay has its header", "bind/st1e.h" in out and "bind/shl_02.h" in out, sorted(out))
check("macro ends the last row", h4.rstrip().endswith("PC_R4_OVL(st04, W_setup, PLACEHOLDER)"), h4[-200:])

# The table generator takes the same rows: the given address, the rest at
# their placeholders, the skipped one absent.
rc, msg, out = run(["PC_R4_OVL_FAMILY(st04, walker, st04::kWalker, skip(W_spare), at(W_run, 0x80104000))\n"
                    "PC_R4_OVL_REC(st04, Own_a, 0x80104100, stg::Own, st04::kOwn)\n"],
                   MANIFEST, "r4gen.py")
t = out.get("t.cpp", "")
check("r4gen accepts", rc == 0, msg)
check("r4gen address row", "{0x80104000u, &pc_r4_cell_st04__W_run}," in t, t)
check("r4gen own row address", "{0x80104100u, &pc_r4_cell_st04__Own_a}," in t, t)
check("r4gen placeholder row", "&pc_r4_cell_st04__W_turn},  // placeholder" in t, t)
check("r4gen skipped row absent", "st04__W_spare" not in t, t)

# Lines it refuses, each with a message naming the fault.
for name, src, manifest, want in [
    ("unknown family", "PC_R4_OVL_FAMILY(st03, runner, k)\n", MANIFEST, "no manifest for family runner"),
    ("unknown routine", "PC_R4_OVL_FAMILY(st03, walker, k, skip(W_fly))\n", MANIFEST, "W_fly is no routine"),
    ("bad exception", "PC_R4_OVL_FAMILY(st03, walker, k, drop(W_run))\n", MANIFEST, "skip(NAME)"),
    ("bad address", "PC_R4_OVL_FAMILY(st03, walker, k, at(W_run, 8010))\n", MANIFEST, "is not an address"),
    ("unknown overlay", "PC_R4_OVL_FAMILY(st99, walker, k)\n", MANIFEST, "unknown overlay st99"),
    ("bad routine line", "", MANIFEST + "W_x record\n", "not a routine line"),
    ("routine twice", "", MANIFEST + "W_run (record)\n", "W_run listed twice"),
]:
    rc, msg, _ = run([src], manifest)
    check(f"refuses {name}", rc != 0 and want in msg, msg)

# The link check: complete copies pass; a linking overlay without the family,
# a copy short of a routine, an unlisted overlay and an unlinked row each fail.
good = ["PC_R4_OVL_FAMILY(st03, walker, k)\nPC_R4_OVL_FAMILY(st04, walker, k, skip(W_spare))\n"]
rc, msg, _ = run(good, MANIFEST, "ovlbind.py", "--check")
check("check passes", rc == 0, msg)
for name, src, want in [
    ("overlay missing", "PC_R4_OVL_FAMILY(st03, walker, k)\n", "st04 links family walker but has no row W_run"),
    ("routine missing", good[0].replace("walker, k)", "walker, k, skip(W_turn))", 1),
     "st03 links family walker but has no row W_turn"),
    ("unlisted overlay", good[0] + "PC_R4_OVL_FAMILY(st05, walker, k)\n", "st05 has row W_run of family walker"),
    ("unlinked routine", good[0].replace(", skip(W_spare)", ""), "st04 has row W_spare of family walker"),
]:
    rc, msg, _ = run([src], MANIFEST, "ovlbind.py", "--check")
    check(f"check finds {name}", rc != 0 and want in msg, msg)
# An overlay's own rows of a family's names count for the check.
rc, msg, _ = run([good[0].split("\n")[0] + "\n" + "".join(
    f"PC_R4_OVL_REC(st04, {n}, PLACEHOLDER, stg::{n})\n" for n in ["W_run", "W_turn", "W_pick", "W_push"])
    + "PC_R4_OVL_VOID(st04, W_setup, 0x80104000, stg::W_setup, k)\n"], MANIFEST, "ovlbind.py", "--check")
check("check reads own rows", rc == 0, msg)
rc, msg, _ = run(good, MANIFEST.replace("links st03 st04\n", ""), "ovlbind.py", "--check")
check("check wants links", rc != 0 and "states no links" in msg, msg)

# A routine's own links: the family line leaves it out elsewhere, the check
# wants it where listed and refuses a row of its name elsewhere unless that
# overlay's row of the name is another routine.
OWN = MANIFEST + "W_only (record) @ st04\n"
rc, msg, out = run(good, OWN)
check("own links leave the row out", "W_only" not in out.get("bind/st03.h", "x") and
      "PC_R4_OVL(st04, W_only, PLACEHOLDER)" in out.get("bind/st04.h", ""), msg)
rc, msg, _ = run(good, OWN, "ovlbind.py", "--check")
check("own links pass", rc == 0, msg)
stray = good[0] + "PC_R4_OVL_REC(st05, W_only, PLACEHOLDER, stg::W_only)\n"
rc, msg, _ = run([stray], OWN, "ovlbind.py", "--check")
check("own links find a stray row", rc != 0 and "st05 has row W_only of family walker" in msg, msg)
rc, msg, _ = run([stray], OWN.replace("links st03 st04\n", "links st03 st04\nother W_only st05\n"), "ovlbind.py",
                 "--check")
check("another routine of the name passes", rc == 0, msg)
# A copy with its own body in the overlay's folder counts as the overlay's row.
TWO = OWN.replace("@ st04", "@ st04 st05")
rc, msg, _ = run(good, TWO, "ovlbind.py", "--check")
check("check finds a copy missing", rc != 0 and "st05 links family walker but has no row W_only" in msg, msg)
rc, msg, _ = run([good[0] + "PC_R4_OVL(st05, W_only, PLACEHOLDER)\n"], TWO, "ovlbind.py", "--check")
check("an own-body copy counts", rc == 0, msg)

# An overlay's own routines (a body in its folder, then its PC_R4_OVL row) are
# declared from their definitions: in the overlay's namespace or qualified,
# attributes dropped, a same-named function of another namespace, one in an
# anonymous namespace and braces in comments and strings not mistaken.
OWN_SRC = """namespace {
i32 Own_a(Ps1Address) { return 9; }  // not the row's
}
namespace st03 {
// a brace in a comment {
[[gnu::weak]] i32 Own_a(Ps1Address record,
                        u32 index) { const char* s = "}{"; return index; }
void Own_b() {
  if (1) { }
}
}  // namespace st03
namespace st04 {
Ps1Address Own_a(Ps1Address shot) { return shot; }
}
PC_R4_OVL(st03, Own_a, PLACEHOLDER)
PC_R4_OVL(st03, Own_b, 0x80104000)
u32 st04::Own_c(i32 n) { return n; }
PC_R4_OVL(st04, Own_c, PLACEHOLDER)
PC_R4_OVL(st04, Own_a, PLACEHOLDER)
"""
rc, msg, out = run([OWN_SRC])
h3, h4 = out.get("bind/st03.h", ""), out.get("bind/st04.h", "")
check("own rows accepted", rc == 0, msg)
for name, h, want in [("two-line parameters, weak dropped", h3, "\ni32 Own_a(Ps1Address record, u32 index);\n"),
                      ("no arguments", h3, "\nvoid Own_b();\n"),
                      ("same name elsewhere", h4, "\nPs1Address Own_a(Ps1Address shot);\n"),
                      ("qualified definition", h4, "\nu32 Own_c(i32 n);\n")]:
    check(f"own row declared: {name}", want in h, h)
check("own rows declared once", h3.count("Own_a") == 1 and "return 9" not in h3, h3)

sys.exit(1 if failures else 0)
