#!/usr/bin/env python3
"""Compares the function tables this tree generates with those of a base
revision: every row of the base must stay, at its address, unless it was a
placeholder that now has a real address; new rows are listed.

usage: rows-diff.py [BASE]      (default: main)   exit 1 on a moved or lost row
"""
import os
import re
import subprocess
import sys
import tempfile

ROW = re.compile(r"^  \{0x([0-9A-F]{8})u, &pc_r4_cell_(\w+)\},(  // placeholder)?$", re.M)
HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def tables(root, out):
    r = subprocess.run([sys.executable, os.path.join(root, "tools", "r4gen.py"), "--root", root,
                        "--sources", sources(root, out), "--out", out], capture_output=True, text=True)
    if r.returncode:
        sys.exit(f"rows-diff: r4gen failed in {root}:\n{r.stderr}")
    text = open(out, encoding="utf-8").read()
    return {m[2]: (int(m[1], 16), bool(m[3])) for m in ROW.finditer(text)}


def sources(root, out):
    files = []
    for top in ("console", "host", "harness", "game"):
        for d, _, names in os.walk(os.path.join(root, top)):
            files += [os.path.join(d, n) for n in sorted(names) if n.endswith((".cpp", ".cc"))]
    lst = out + ".sources"
    open(lst, "w", encoding="utf-8").write("\n".join(files) + "\n")
    return lst


def main():
    base = sys.argv[1] if len(sys.argv) > 1 else "main"
    with tempfile.TemporaryDirectory() as d:
        old_root = os.path.join(d, "base")
        os.makedirs(old_root)
        arch = subprocess.run(["git", "-C", HERE, "archive", base], capture_output=True, check=True).stdout
        subprocess.run(["tar", "-x", "-C", old_root], input=arch, check=True)
        old = tables(old_root, os.path.join(d, "old.cpp"))
        new = tables(HERE, os.path.join(d, "new.cpp"))
    bad, gained, added = [], [], []
    for key, (addr, ph) in sorted(old.items()):
        if key not in new:
            bad.append(f"lost    {key} (0x{addr:08X})")
        elif new[key][0] != addr:
            if ph and not new[key][1]:
                gained.append(f"address {key}: 0x{new[key][0]:08X}")
            else:
                bad.append(f"moved   {key}: 0x{addr:08X} -> 0x{new[key][0]:08X}")
    for key in sorted(set(new) - set(old)):
        added.append(f"new     {key} (0x{new[key][0]:08X}{', placeholder' if new[key][1] else ''})")
    for line in bad + gained + added:
        print(line)
    print(f"rows-diff: {len(old)} rows before, {len(new)} now; {len(gained)} gained an address, "
          f"{len(added)} new, {len(bad)} moved or lost")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
