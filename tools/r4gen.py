#!/usr/bin/env python3
"""Gathers the PC_R4_* rows of the sources into the sorted function tables.

usage: r4gen.py --sources LIST --out FILE       write the generated tables
       r4gen.py --sources LIST --placeholders   list placeholder rows per table
       r4gen.py --root DIR --placeholders       the same, scanning DIR's modules

Placeholder rule (fixed, so an address never moves when rows are added): the
FNV-1a 32-bit hash h of the row name picks a slot in the row's range (game
code, SDK libraries, or the overlay's window),
address = first + 4 * (h mod slots) + 2; an SDK row hashes "sdk:" + its name. Real entries are 4-aligned, so a
placeholder (address = 2 mod 4) can never stand on a real function's address.
When two placeholders of a table hash to one slot, the later name takes the next
free slot; a placeholder on a real row's address stops the build.
"""
import argparse
import os
import re
import sys

import ovlbind

# The boot executable's game code, then its SDK libraries: a placeholder row of
# the console platform (console/) lies among the SDK's, any other among the game's.
GAME_RANGE = (0x80011C90, 0x80068DAC)
SDK_RANGE = (0x80069994, 0x80080320)
# The overlays each window can hold, in table order; shl_NN has id NN + 3, stNN 0x13 + NN.
SHOT, STAGE = ovlbind.SHOT, ovlbind.STAGE
WINDOWS = [
    ("shot", 0x800D8800, 0x80100000, [(n, int(n[4:], 16) + 3) for n in SHOT]),
    ("stage", 0x80100000, 0x801D8000, [(n, 0x13 + int(n[2:], 16)) for n in STAGE]),
    ("support", 0x801D8000, 0x80200000, [("support", 0x801D8858)]),
]
OVERLAYS = {name: (w[1], w[2]) for w in WINDOWS for name, _ in w[3]}

ADDR = r"(0x[0-9A-Fa-f]{1,8}|PLACEHOLDER)"
ID = r"([A-Za-z_][A-Za-z0-9_]*)"
RE_FN = re.compile(r"^\s*PC_R4_FN\(\s*" + ID + r"\s*,\s*" + ADDR + r"\s*\)", re.M)
RE_FN_NAMED = re.compile(r'^\s*PC_R4_FN_NAMED\(\s*' + ID + r'\s*,\s*"([^"]+)"\s*,\s*' + ADDR + r"\s*\)", re.M)
RE_OVL = re.compile(r"^\s*PC_R4_OVL\(\s*" + ID + r"\s*,\s*" + ID + r"\s*,\s*" + ADDR + r"\s*\)", re.M)
RE_TWIN = re.compile(r"^\s*PC_R4_TWIN\(\s*" + ID + r"\s*,\s*(\d+)\s*,\s*" + ID + r"\s*\)", re.M)
RE_OVL_TWIN = re.compile(r"^\s*PC_R4_OVL_TWIN\(\s*" + ID + r"\s*,\s*" + ID + r"\s*,\s*(\d+)\s*,\s*" + ID + r"\s*\)", re.M)
RE_MISSING = re.compile(r'^\s*PC_R4_SDK_MISSING\(\s*(0x[0-9A-Fa-f]{1,8})\s*,\s*"([^"]+)"\s*\)', re.M)


def fnv1a(text):
    h = 0x811C9DC5
    for b in text.encode():
        h = ((h ^ b) * 0x01000193) & 0xFFFFFFFF
    return h


def placeholder(name, lo, hi):
    slots = (hi - lo) // 4
    return lo + 4 * (fnv1a(name) % slots) + 2


class Row:
    def __init__(self, table, key, name, addr, where, group):
        self.table, self.key, self.name, self.addr, self.where = table, key, name, addr, where
        self.group = group  # top folder of the source: console, game/core, ...
        self.placeholder = False


def source_group(path, root):
    parts = os.path.relpath(os.path.abspath(path), root).split(os.sep)
    if parts[0] == "game" and len(parts) > 2:
        return "/".join(parts[:3] if parts[1] == "stage" and len(parts) > 3 else parts[:2])
    return parts[0]


def gather(files, root):
    rows, twins, missing, errors = [], [], [], []
    families = ovlbind.load_families(ovlbind.find_manifests(root), errors)
    for path in files:
        try:
            text = open(path, encoding="utf-8").read()
        except OSError as e:
            errors.append(f"{path}: {e}")
            continue
        if "PC_R4_" not in text:
            continue
        def line_of(m):
            return f"{path}:{text.count(chr(10), 0, m.start()) + 1}"
        group = source_group(path, root)
        for m in RE_FN.finditer(text):
            rows.append(Row("main", f"main__{m[1]}", m[1], m[2], line_of(m), group))
        for m in RE_FN_NAMED.finditer(text):
            rows.append(Row("main", f"main__{m[1]}", m[2], m[3], line_of(m), group))
        for m in RE_OVL.finditer(text):
            if m[1] not in OVERLAYS:
                errors.append(f"{line_of(m)}: unknown overlay {m[1]}")
                continue
            rows.append(Row(m[1], f"{m[1]}__{m[2]}", f"{m[1]}:{m[2]}", m[3], line_of(m), group))
        # Bound overlay rows (game/stage/framework/binding.h): a family's rows
        # as each binding line makes them, and an overlay's own bound rows.
        for b in ovlbind.gather([path], families, errors):
            rows.append(Row(b.ovl, f"{b.ovl}__{b.name}", f"{b.ovl}:{b.row_name}", b.addr, b.where, group))
        for m in RE_TWIN.finditer(text):
            twins.append((f"main__{m[1]}", int(m[2]), f"twin__{m[3]}", line_of(m)))
        for m in RE_OVL_TWIN.finditer(text):
            twins.append((f"{m[1]}__{m[2]}", int(m[3]), f"{m[1]}__twin__{m[4]}", line_of(m)))
        for m in RE_MISSING.finditer(text):
            missing.append((int(m[1], 16), m[2], line_of(m)))
    return rows, twins, missing, errors


def resolve(rows, twins, missing, errors):
    keys = {}
    for r in rows:
        if r.key in keys:
            errors.append(f"{r.where}: {r.key} already has a row at {keys[r.key].where}")
        keys[r.key] = r
        if r.table != "main":
            lo, hi = OVERLAYS[r.table]
        else:
            lo, hi = SDK_RANGE if r.group == "console" else GAME_RANGE
        if r.addr == "PLACEHOLDER":
            r.addr = None  # placed below, once every row of its table is known
            r.placeholder = True
        else:
            r.addr = int(r.addr, 16)
            if r.table != "main" and not (lo < r.addr < hi):
                errors.append(f"{r.where}: 0x{r.addr:08X} is outside the window of {r.table}")
            if r.table == "main" and 0x800D8800 <= r.addr < 0x80200000:
                errors.append(f"{r.where}: 0x{r.addr:08X} of the main table lies in an overlay window")
            if r.addr & 3:
                errors.append(f"{r.where}: 0x{r.addr:08X} is not a function entry (not 4-aligned)")
    # Placeholders by name: one whose slot another placeholder of the table
    # already holds takes the next free slot, the later name moving.
    held = {}
    for r in sorted((r for r in rows if r.placeholder), key=lambda r: (r.table, r.name, r.key)):
        if r.table != "main":
            lo, hi = OVERLAYS[r.table]
            lo += 4
        else:
            lo, hi = SDK_RANGE if r.group == "console" else GAME_RANGE
        key = "sdk:" + r.name if r.table == "main" and r.group == "console" else r.name
        r.addr = placeholder(key, lo, hi)
        taken = held.setdefault((r.table, lo), set())
        while r.addr in taken:
            r.addr = r.addr + 4 if r.addr + 4 < hi else lo + 2
        taken.add(r.addr)
    by_table = {}
    for r in rows:
        by_table.setdefault(r.table, []).append(r)
    for t, lst in by_table.items():
        lst.sort(key=lambda r: r.addr)
        for a, b in zip(lst, lst[1:]):
            if a.addr == b.addr:
                what = "placeholder collision" if a.placeholder and b.placeholder else "two rows at one address"
                errors.append(f"{b.where}: {what} 0x{a.addr:08X}: {a.name} ({a.where}) and {b.name}: give one its own address")
    for base, kind, twin, where in twins:
        if base not in keys:
            errors.append(f"{where}: twin of {base.replace('__', ':')}, which has no row")
        if kind not in (1, 2):
            errors.append(f"{where}: twin call kind {kind} (1 or 2)")
    missing.sort()
    for a, b in zip(missing, missing[1:]):
        if a[0] == b[0]:
            errors.append(f"{b[2]}: two SDK functions at 0x{a[0]:08X}")
    return by_table




def c_str(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def emit(by_table, twins, missing, out):
    o = ["// Generated by tools/r4gen.py from the PC_R4_* rows of the sources. Do not edit.",
         '#include "console/memory/r4.h"', ""]
    cells = sorted({r.key for lst in by_table.values() for r in lst} | {t[2] for t in twins})
    o.append('extern "C" {')
    for k in cells:
        o.append(f"extern const PcR4Cell pc_r4_cell_{k};")
    o.append("}")
    o.append("namespace {")

    def table(tname, ident):
        lst = by_table.get(tname, [])
        if not lst:
            return f"{{nullptr, nullptr, 0, nullptr, 0}}"
        o.append(f"const PcR4Row {ident}_rows[] = {{")
        for r in lst:
            o.append(f"  {{0x{r.addr:08X}u, &pc_r4_cell_{r.key}}},{'  // placeholder' if r.placeholder else ''}")
        o.append("};")
        o.append(f"const char* const {ident}_names[] = {{")
        for r in lst:
            o.append(f"  {c_str(r.name)},")
        o.append("};")
        return f"{{{ident}_rows, {ident}_names, {len(lst)}u, nullptr, 0}}"

    main_init = table("main", "main")
    if missing:
        o.append("const PcR4Missing main_missing[] = {")
        for a, n, _ in missing:
            o.append(f"  {{0x{a:08X}u, {c_str(n)}}},")
        o.append("};")
    win_inits = []
    for wname, lo, hi, ovls in WINDOWS:
        inits = []
        for name, oid in ovls:
            inits.append((name, oid, table(name, f"ovl_{name}")))
        o.append(f"const PcR4Overlay win_{wname}[] = {{")
        for name, oid, init in inits:
            o.append(f"  {{{c_str(name)}, 0x{oid:08X}u, {init}}},")
        o.append("};")
        win_inits.append(f"{{0x{lo:08X}u, 0x{hi:08X}u, win_{wname}, {len(ovls)}u}}")
    o.append("const PcR4Window windows[] = {")
    for w in win_inits:
        o.append(f"  {w},")
    o.append("};")
    o.append("}  // namespace")
    o.append("")
    if missing:
        main_init = main_init[:-len("nullptr, 0}")] + f"main_missing, {len(missing)}u}}"
    o.append(f"const PcR4Table pc_r4_main_table = {main_init};")
    o.append(f"const PcR4OverlaySet pc_r4_overlay_set = {{windows, {len(WINDOWS)}u}};")
    o.append("const PcFnTwin pc_fn_twins[] = {")
    for base, kind, twin, _ in twins:
        o.append(f"  {{&pc_r4_cell_{base}, {kind}u, &pc_r4_cell_{twin}}},")
    if not twins:
        o.append("  {nullptr, 0u, nullptr},")
    o.append("};")
    o.append(f"const u32 pc_r4_twin_count = {len(twins)}u;")
    text = "\n".join(o) + "\n"
    old = open(out, encoding="utf-8").read() if os.path.exists(out) else None
    if old != text:
        tmp = out + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(tmp, out)


def source_list(args):
    if args.sources:
        with open(args.sources, encoding="utf-8") as f:
            return [l.strip() for l in f if l.strip()]
    files = []
    for top in ("console", "host", "harness", "game"):
        for d, _, names in os.walk(os.path.join(args.root, top)):
            files += [os.path.join(d, n) for n in sorted(names) if n.endswith((".cpp", ".cc"))]
    return files


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sources")
    ap.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap.add_argument("--out")
    ap.add_argument("--placeholders", action="store_true")
    args = ap.parse_args()
    rows, twins, missing, errors = gather(source_list(args), os.path.abspath(args.root))
    by_table = resolve(rows, twins, missing, errors)
    if errors:
        for e in errors:
            print(f"r4gen: {e}", file=sys.stderr)
        return 1
    if args.placeholders:
        # What a run on the player's disc cannot resolve: the rows without a
        # console address of their own, per table and per source folder.
        for t in ["main"] + [n for w in WINDOWS for n, _ in w[3]]:
            ph = [r for r in by_table.get(t, []) if r.placeholder]
            if ph:
                print(f"{t}: {len(ph)} placeholder row(s) of {len(by_table[t])}")
                groups = sorted({r.group for r in by_table[t]})
                for g in groups:
                    n = sum(1 for r in ph if r.group == g)
                    if n:
                        print(f"  {g}: {n} of {sum(1 for r in by_table[t] if r.group == g)}")
                for r in ph:
                    print(f"  0x{r.addr:08X}  {r.name}  ({r.where})")
        return 0
    if not args.out:
        ap.error("--out or --placeholders")
    emit(by_table, twins, missing, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
