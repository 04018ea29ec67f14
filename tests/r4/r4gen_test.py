#!/usr/bin/env python3
"""The table generator: placeholder rule, sorting, and the rows it refuses."""
import os
import subprocess
import sys
import tempfile

GEN = sys.argv[1]
failures = 0


def run(sources, *extra):
    with tempfile.TemporaryDirectory() as d:
        files = []
        for i, text in enumerate(sources):
            p = os.path.join(d, f"m{i}.cpp")
            open(p, "w").write(text)
            files.append(p)
        lst = os.path.join(d, "list.txt")
        open(lst, "w").write("\n".join(files) + "\n")
        out = os.path.join(d, "out.cpp")
        r = subprocess.run([sys.executable, GEN, "--sources", lst, "--out", out, *extra],
                           capture_output=True, text=True)
        text = open(out).read() if os.path.exists(out) else ""
        return r.returncode, r.stdout + r.stderr, text


def check(name, cond, detail=""):
    global failures
    if not cond:
        failures += 1
        print(f"FAIL {name}: {detail}")
    else:
        print(f"ok   {name}")


def fnv1a(s):
    h = 0x811C9DC5
    for b in s.encode():
        h = ((h ^ b) * 0x01000193) & 0xFFFFFFFF
    return h


# Sorted output whatever the source order; placeholder by the documented rule.
rc, msg, out = run(["PC_R4_FN(B_fn, 0x80030000)\nPC_R4_FN(A_fn, 0x80011C90)\n",
                    "PC_R4_FN(P_fn, PLACEHOLDER)\nPC_R4_OVL(st04, Stg_x, 0x80100010)\n"])
check("accepts", rc == 0, msg)
ia, ib = out.find("0x80011C90u"), out.find("0x80030000u")
check("sorted", 0 <= ia < ib, out[:400])
want = 0x80011C90 + 4 * (fnv1a("P_fn") % ((0x80068DAC - 0x80011C90) // 4)) + 2
check("placeholder rule", f"0x{want:08X}u, &pc_r4_cell_main__P_fn}},  // placeholder" in out, hex(want))
check("overlay row named", '"st04:Stg_x"' in out)

# A placeholder of the console platform lies among the SDK's entries, a game
# routine's among the game's, each by its own range.
with tempfile.TemporaryDirectory() as d:
    os.makedirs(os.path.join(d, "console", "gpu"))
    os.makedirs(os.path.join(d, "game", "core"))
    sdk, game = os.path.join(d, "console", "gpu", "a.cpp"), os.path.join(d, "game", "core", "b.cpp")
    open(sdk, "w").write("PC_R4_FN(S_fn, PLACEHOLDER)\n")
    open(game, "w").write("PC_R4_FN(G_fn, PLACEHOLDER)\n")
    lst, out = os.path.join(d, "l.txt"), os.path.join(d, "o.cpp")
    open(lst, "w").write(sdk + "\n" + game + "\n")
    r = subprocess.run([sys.executable, GEN, "--root", d, "--sources", lst, "--out", out], capture_output=True, text=True)
    text = open(out).read() if os.path.exists(out) else ""
    ws = 0x80069994 + 4 * (fnv1a("sdk:S_fn") % ((0x80080320 - 0x80069994) // 4)) + 2
    wg = 0x80011C90 + 4 * (fnv1a("G_fn") % ((0x80068DAC - 0x80011C90) // 4)) + 2
    check("SDK placeholder range", f"0x{ws:08X}u, &pc_r4_cell_main__S_fn" in text, r.stderr + text[:300])
    check("game placeholder range", f"0x{wg:08X}u, &pc_r4_cell_main__G_fn" in text, r.stderr + text[:300])
    r = subprocess.run([sys.executable, GEN, "--root", d, "--sources", lst, "--placeholders"], capture_output=True, text=True)
    check("placeholders by folder", "  console: 1 of 1" in r.stdout and "  game/core: 1 of 1" in r.stdout, r.stdout)

# Placeholders listed per table.
with tempfile.TemporaryDirectory() as d:
    p = os.path.join(d, "a.cpp")
    open(p, "w").write("PC_R4_OVL(st1e, Stg_y, PLACEHOLDER)\n")
    lst = os.path.join(d, "l.txt")
    open(lst, "w").write(p + "\n")
    r = subprocess.run([sys.executable, GEN, "--sources", lst, "--placeholders"], capture_output=True, text=True)
    check("placeholder list", r.returncode == 0 and r.stdout.startswith("st1e: 1 placeholder row(s) of 1")
          and "st1e:Stg_y" in r.stdout, r.stdout + r.stderr)

# Refusals.
for name, src, text in [
    ("duplicate address", ["PC_R4_FN(A, 0x80020000)\nPC_R4_FN(B, 0x80020000)\n"], "two rows at one address"),
    ("outside window", ["PC_R4_OVL(st00, A, 0x800F0000)\n"], "outside the window of st00"),
    ("unaligned", ["PC_R4_FN(A, 0x80020001)\n"], "not 4-aligned"),
    ("main row in a window", ["PC_R4_FN(A, 0x80100000)\n"], "lies in an overlay window"),
    ("unknown overlay", ["PC_R4_OVL(st99, A, 0x80100010)\n"], "unknown overlay st99"),
    ("unknown bound overlay", ["PC_R4_OVL_REC(st99, A, PLACEHOLDER, stg::a, kA)\n"], "unknown overlay st99"),
    ("a bound row twice", ["PC_R4_OVL_REC(st04, A, PLACEHOLDER, stg::a, kA)\nPC_R4_OVL(st04, A, PLACEHOLDER)\n"],
     "already has a row"),
    ("twin of nothing", ["PC_R4_TWIN(Nope, 1, Nope_stg)\n"], "which has no row"),
    ("same function twice", ["PC_R4_FN(A, 0x80020000)\n", "PC_R4_FN(A, 0x80020004)\n"], "already has a row"),
]:
    rc, msg, out = run(src)
    check(f"refuses {name}", rc != 0 and text in msg and out == "", msg)

# A bound overlay row is a placeholder row of its overlay by the same rule,
# one row per overlay for one body.
rc, msg, out = run(["PC_R4_OVL_REC(st09, Stg_dispatch_state, PLACEHOLDER, stg::dispatch_step, kDispatchState)\n"
                    "  PC_R4_OVL_VOID(st0e, Stg_entry_setup, PLACEHOLDER, stg::entry_setup, kSetup)\n"])
check("bound rows accepted", rc == 0, msg)
for ovl, name in (("st09", "Stg_dispatch_state"), ("st0e", "Stg_entry_setup")):
    want = 0x80100004 + 4 * (fnv1a(f"{ovl}:{name}") % ((0x801D8000 - 0x80100004) // 4)) + 2
    check(f"bound row {ovl}", f"0x{want:08X}u, &pc_r4_cell_{ovl}__{name}}},  // placeholder" in out, hex(want))

# A bound row with its address keeps it.
rc, msg, out = run(["PC_R4_OVL_REC(shl_03, Entry, 0x800D8804, stg::entry, kEntry)\n"])
check("bound row at its address", rc == 0 and "{0x800D8804u, &pc_r4_cell_shl_03__Entry}," in out, msg + out)
rc, msg, out = run(["PC_R4_OVL_REC(shl_03, Entry, 0x80100004, stg::entry, kEntry)\n"])
check("bound row outside its window refused", rc != 0 and "outside the window of shl_03" in msg, msg)

sys.exit(1 if failures else 0)
