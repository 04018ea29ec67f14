#!/usr/bin/env python3
"""Overlay bindings: family manifests, the overlays' binding lines, the rows
they make and the per-overlay headers that declare them.

usage: ovlbind.py --sources LIST --out DIR      write DIR/bind/<overlay>.h
       ovlbind.py --root DIR --check            every overlay a family lists
                                                binds it, and no other does
       ovlbind.py --overlays                    the overlay names, one a line

A family manifest (game/**/NAME.rows) lists a family of shared routines once:

    family ruin_patrol
    header game/stage/enemies/ruin_patrol.h
    links st09 st0e st13
    Stg_actor_variant_run (record, k)
    Stg_actor_hop_start (record)
    Stg_enemy_shot_fly_kind2 (record, k) = stg::Stg_enemy_shot_fly_kind1

Each routine line is the row's name, what its entry passes to the body and,
after `=`, the body (default stg::NAME). In the arguments `record` is the
entry's Ps1Address parameter, another lower-case name an i32 parameter, `k`
the overlay's binding constant and `k.field` one of its fields; anything else
is passed as written. An entry with a `record` returns the body's i32, one
without returns void. `links` names the overlays that link the family;
`unlinked NAME ovl...` names overlays among them whose copy lacks the routine.

An overlay binds a family in one line of C++ (game/stage/framework/binding.h):

    PC_R4_OVL_FAMILY(st13, ruin_patrol, st13::kPatrol)
    PC_R4_OVL_FAMILY(st13, leaper, st13::kLeaper, skip(Stg_leaper_x),
                     body(Stg_leaper_y, stg::Other), at(Stg_leaper_z, 0x8010418C))

and its own bound routines with PC_R4_OVL_REC / _PAIR / _TRIPLE / _VOID rows
(address or PLACEHOLDER, then the body and any constants).
A routine with its own body (a function of namespace OVL, or OVL::Name, and
its PC_R4_OVL row in the same file) is declared as its definition states.
"""
import argparse
import os
import re
import sys

SHOT = "shl_02 shl_03 shl_04 shl_05 shl_06 shl_07 shl_08 shl_09 shl_0a shl_0b shl_0c shl_0d".split()
STAGE = ("st00 st01 st02 st03 st04 st05 st06 st07 st08 st09 st0a st0b st0c st0d st0e st0f "
         "st10 st11 st12 st13 st14 st15 st16 st17 st18 st19 st1a st1b st1c st1d st1e").split()
OVERLAY_NAMES = SHOT + STAGE + ["support"]

ID = r"[A-Za-z_][A-Za-z0-9_]*"
ADDR = r"0x[0-9A-Fa-f]{1,8}|PLACEHOLDER"


class Routine:
    def __init__(self, name, args, body, where, links=None):
        self.name, self.args, self.body, self.where = name, args, body, where
        self.links = links  # the routine's own linking overlays, where the family's do not hold

    def params(self):
        out = []
        for a in self.args:
            if a == "record":
                out.append("Ps1Address record")
            elif re.fullmatch(r"[a-z][a-z0-9_]*", a) and a != "k":
                out.append(f"i32 {a}")
        return out

    def returns(self):
        return "i32" if "record" in self.args else "void"


class Family:
    def __init__(self, name, path):
        self.name, self.path = name, path
        self.headers = []
        self.links = None  # None: not stated yet
        self.unlinked = {}  # routine -> set of overlays
        self.other = {}  # routine -> overlays whose row of that name is another routine
        self.routines = []

    def routine(self, name):
        for r in self.routines:
            if r.name == name:
                return r
        return None


class Row:
    """One overlay row a binding or an own-row macro makes."""

    def __init__(self, ovl, name, addr, routine, const, where, family=None, row_name=None):
        self.ovl, self.name, self.addr, self.routine, self.const = ovl, name, addr, routine, const
        self.where, self.family = where, family
        # The table's name of the row (and its placeholder's key): the name,
        # or the one a named() exception gives when two placeholders collide.
        self.row_name = row_name or name

    def decl(self):
        return f"{self.routine.returns()} {self.name}({', '.join(self.routine.params())});"

    def definition(self):
        passed = []
        for a in self.routine.args:
            if a == "k":
                passed.append(f"({self.const})")
            elif a.startswith("k."):
                passed.append(f"({self.const}).{a[2:]}")
            else:
                passed.append(a)
        call = f"{self.routine.body}({', '.join(passed)})"
        ret = "return " if self.routine.returns() == "i32" else ""
        return f"{self.routine.returns()} {self.name}({', '.join(self.routine.params())}) {{ {ret}{call}; }}"


RE_ROUTINE = re.compile(r"^(" + ID + r")\s*\(([^)]*)\)\s*(?:=\s*([^\s@]+))?\s*(?:@\s*(.*))?$")


def parse_manifest(path, text, errors):
    fam = None
    for n, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        where = f"{path}:{n}"
        if not line:
            continue
        word, _, rest = line.partition(" ")
        rest = rest.strip()
        if word == "family":
            fam = Family(rest, path)
            continue
        if fam is None:
            errors.append(f"{where}: a manifest starts with `family NAME`")
            return None
        if word == "header":
            fam.headers.append(rest)
        elif word == "links":
            fam.links = rest.split()
            for o in fam.links:
                if o not in OVERLAY_NAMES:
                    errors.append(f"{where}: unknown overlay {o}")
        elif word == "unlinked":
            name, *ovls = rest.split()
            fam.unlinked.setdefault(name, set()).update(ovls)
        elif word == "other":
            name, *ovls = rest.split()
            fam.other.setdefault(name, set()).update(ovls)
        else:
            m = RE_ROUTINE.match(line)
            if not m:
                errors.append(f"{where}: not a routine line: {line}")
                continue
            args = [a.strip() for a in m[2].split(",") if a.strip()]
            if fam.routine(m[1]):
                errors.append(f"{where}: {m[1]} listed twice")
            links = m[4].split() if m[4] is not None else None
            for o in links or []:
                if o not in OVERLAY_NAMES:
                    errors.append(f"{where}: unknown overlay {o}")
            fam.routines.append(Routine(m[1], args, m[3] or f"stg::{m[1]}", where, links))
    if fam is None:
        errors.append(f"{path}: empty manifest")
        return None
    if not fam.headers:
        errors.append(f"{path}: no header line")
    for name in fam.unlinked:
        if not fam.routine(name):
            errors.append(f"{path}: unlinked {name}, which the family does not list")
    return fam


def find_manifests(root):
    out = []
    for d, _, names in os.walk(os.path.join(root, "game")):
        out += [os.path.join(d, n) for n in sorted(names) if n.endswith(".rows")]
    return sorted(out)


def load_families(paths, errors):
    fams = {}
    for p in paths:
        f = parse_manifest(p, open(p, encoding="utf-8").read(), errors)
        if f is None:
            continue
        if f.name in fams:
            errors.append(f"{p}: family {f.name} is also {fams[f.name].path}")
        fams[f.name] = f
    return fams


def macro_calls(text, name):
    """(start, [args]) of every NAME(...) at a line's start, split at top-level commas."""
    for m in re.finditer(r"^[ \t]*" + name + r"\(", text, re.M):
        i, depth, args, cur = m.end(), 1, [], ""
        while i < len(text) and depth:
            c = text[i]
            if c in "([{":
                depth += 1
            elif c in ")]}":
                depth -= 1
                if depth == 0:
                    break
            if c == "," and depth == 1:
                args.append(cur.strip())
                cur = ""
            else:
                cur += c
            i += 1
        args.append(cur.strip())
        yield m.start(), [re.sub(r"\s+", " ", a) for a in args]


# Own rows: the shape of the entry by macro.
OWN = {
    "PC_R4_OVL_REC": ["record", "k"],
    "PC_R4_OVL_PAIR": ["record", "n"],
    "PC_R4_OVL_TRIPLE": ["record", "a", "b"],
    "PC_R4_OVL_VOID": ["k"],
}

RE_EXC = re.compile(r"^(skip|body|at|named)\((.*)\)$")


def gather(files, fams, errors):
    """Every bound row of the sources, in source order."""
    rows = []
    for path in files:
        try:
            text = open(path, encoding="utf-8").read()
        except OSError as e:
            errors.append(f"{path}: {e}")
            continue
        if "PC_R4_OVL_" not in text:
            continue

        def line_of(pos):
            return f"{path}:{text.count(chr(10), 0, pos) + 1}"

        for pos, args in macro_calls(text, "PC_R4_OVL_FAMILY"):
            where = line_of(pos)
            if len(args) < 3:
                errors.append(f"{where}: PC_R4_OVL_FAMILY(overlay, family, constant, exceptions...)")
                continue
            ovl, fname, const, exc = args[0], args[1], args[2], args[3:]
            if ovl not in OVERLAY_NAMES:
                errors.append(f"{where}: unknown overlay {ovl}")
                continue
            fam = fams.get(fname)
            if fam is None:
                errors.append(f"{where}: no manifest for family {fname}")
                continue
            skips, bodies, addrs, names = set(), {}, {}, {}
            for e in exc:
                m = RE_EXC.match(e)
                parts = [p.strip() for p in m[2].split(",")] if m else []
                if not m or (m[1] == "skip" and len(parts) != 1) or (m[1] != "skip" and len(parts) != 2):
                    errors.append(f"{where}: exception {e!r}: skip(NAME), body(NAME, BODY), at(NAME, ADDRESS) "
                                  f"or named(NAME, \"NAME.1\")")
                    continue
                if not fam.routine(parts[0]):
                    errors.append(f"{where}: {parts[0]} is no routine of family {fname}")
                    continue
                if m[1] == "skip":
                    skips.add(parts[0])
                elif m[1] == "body":
                    bodies[parts[0]] = parts[1]
                elif m[1] == "named":
                    if not re.fullmatch(r'"' + re.escape(parts[0]) + r'\.[0-9]+"', parts[1]):
                        errors.append(f"{where}: named({parts[0]}, ...) takes \"{parts[0]}.N\"")
                        continue
                    names[parts[0]] = parts[1].strip('"')
                else:
                    if not re.fullmatch(ADDR, parts[1]):
                        errors.append(f"{where}: {parts[1]} is not an address")
                        continue
                    addrs[parts[0]] = parts[1]
            for r in fam.routines:
                if r.name in skips or (r.links is not None and ovl not in r.links):
                    continue
                rt = r if r.name not in bodies else Routine(r.name, r.args, bodies[r.name], r.where)
                rows.append(Row(ovl, r.name, addrs.get(r.name, "PLACEHOLDER"), rt, const, where, fam, names.get(r.name)))
        for mac, shape in OWN.items():
            for pos, args in macro_calls(text, mac):
                where = line_of(pos)
                if len(args) < 4:
                    errors.append(f"{where}: {mac} needs overlay, name, address, body")
                    continue
                ovl, name, addr, body, consts = args[0], args[1], args[2], args[3], args[4:]
                if ovl not in OVERLAY_NAMES:
                    errors.append(f"{where}: unknown overlay {ovl}")
                    continue
                if not re.fullmatch(ADDR, addr):
                    errors.append(f"{where}: {addr} is not an address")
                    continue
                sh = [a for a in shape if a != "k"] + (["k"] if "k" in shape and consts else [])
                rows.append(Row(ovl, name, addr, Routine(name, sh, body, where), ", ".join(consts), where))
    return rows


def strip_code(text):
    """The text with comments, string and character literals and preprocessor
    lines blanked (newlines kept), so braces and semicolons are the code's."""
    out, i, n = [], 0, len(text)
    bol = True
    while i < n:
        c = text[i]
        if bol and c == "#" :
            j = i
            while j < n and (text[j] != "\n" or text[j - 1] == "\\"):
                j += 1
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
            continue
        if c in " \t":
            out.append(c)
            i += 1
            continue
        bol = c == "\n"
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


RE_DEF = re.compile(r"^(?:\[\[[^\]]*\]\]\s*)*((?:inline\s+|constexpr\s+)*)([A-Za-z_][\w:]*(?:\s*[*&])?)\s+"
                    r"(?:(" + ID + r")::)?(" + ID + r")\s*\(([^()]*)\)\s*(?:noexcept\s*)?$", re.S)


def own_definitions(text):
    """{(namespace, name): (return type, parameters)} of the functions the
    text defines directly in a named namespace (or as ns::name at file scope)."""
    code = strip_code(text)
    for mac in ("PC_R4_", "GAME_", "QOR_"):  # macro lines carry no semicolon
        code = re.sub(r"(?m)^[ \t]*" + mac + r"\w*\((?:[^()]|\([^()]*\))*\)[ \t]*$", lambda m: " " * len(m[0]), code)
    found, stack, head = {}, [], 0
    for i, c in enumerate(code):
        if c in ";":
            head = i + 1
        elif c == "{":
            h = " ".join(code[head:i].split())
            m = re.fullmatch(r"namespace\s+(" + ID + r")", h)
            if m:
                stack.append(m[1])
            elif re.fullmatch(r'extern "[^"]*"', h):
                stack.append(None)
            else:
                ns = [x for x in stack if x is not None]
                d = RE_DEF.match(h)
                if d and all(isinstance(x, str) or x is None for x in stack):
                    owner = d[3] if d[3] and not ns else (ns[-1] if len(ns) == 1 and not d[3] else None)
                    if owner:
                        found.setdefault((owner, d[4]), []).append((d[2], " ".join(d[5].split())))
                stack.append(0)
            head = i + 1
        elif c == "}":
            if stack:
                stack.pop()
            head = i + 1
    return found


def own_rows(files):
    """Rows of functions an overlay's folder defines itself (PC_R4_OVL after
    the definition): their declarations, taken from the definitions."""
    decls = []
    for path in files:
        try:
            text = open(path, encoding="utf-8").read()
        except OSError:
            continue
        if "PC_R4_OVL(" not in text:
            continue
        defs = None
        for m in re.finditer(r"^\s*PC_R4_OVL\(\s*(" + ID + r")\s*,\s*(" + ID + r")\s*,", text, re.M):
            if m[1] not in OVERLAY_NAMES:
                continue
            if defs is None:
                defs = own_definitions(text)
            got = defs.get((m[1], m[2]), [])
            if len(got) == 1:
                decls.append((m[1], m[2], f"{got[0][0]} {m[2]}({got[0][1]});"))
    return decls


def plain_rows(files):
    """The PC_R4_OVL rows of the sources (routines with their own bodies),
    for the link check."""
    rows = []
    for path in files:
        try:
            text = open(path, encoding="utf-8").read()
        except OSError:
            continue
        for m in re.finditer(r"^\s*PC_R4_OVL\(\s*(" + ID + r")\s*,\s*(" + ID + r")\s*,", text, re.M):
            if m[1] in OVERLAY_NAMES:
                rows.append(Row(m[1], m[2], None, None, None, f"{path}:{text.count(chr(10), 0, m.start()) + 1}"))
    return rows


def macro_name(ovl, family):
    return f"PC_R4_FAMILY_{ovl}_{family}"


def write_if_changed(path, text):
    old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
    if old != text:
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(tmp, path)


def emit_headers(rows, fams, out_dir, own=()):
    os.makedirs(os.path.join(out_dir, "bind"), exist_ok=True)
    for ovl in OVERLAY_NAMES:
        mine = [r for r in rows if r.ovl == ovl]
        theirs = [(name, decl) for o, name, decl in own if o == ovl]
        o = [f"// The rows of overlay {ovl}: declarations for its siblings and tests, and the",
             "// entries its family bindings define. Generated by tools/ovlbind.py. Do not edit.",
             "#pragma once",
             '#include "game/stage/framework/binding.h"']
        headers = sorted({h for r in mine if r.family for h in r.family.headers})
        o += [f'#include "{h}"' for h in headers]
        if mine or theirs:
            o.append(f"namespace {ovl} {{")
            seen = set()
            for r in mine:
                if r.name not in seen:
                    seen.add(r.name)
                    o.append(r.decl())
            for name, decl in theirs:
                if name not in seen:
                    seen.add(name)
                    o.append(decl)
            o.append(f"}}  // namespace {ovl}")
        groups = {}
        for r in mine:
            if r.family:
                groups.setdefault((r.family.name, r.where), []).append(r)
        done = set()
        for (fname, _), grp in groups.items():
            if fname in done:
                continue  # a second line for the family fails in the C++ as a redefinition
            done.add(fname)
            o.append(f"#define {macro_name(ovl, fname)}(K) \\")
            o.append(f"  namespace {ovl} {{ \\")
            for r in grp:
                r2 = Row(r.ovl, r.name, r.addr, r.routine, "K", r.where)
                o.append(f"  {r2.definition()} \\")
            o.append("  } \\")
            o += [f"  PC_R4_OVL({ovl}, {r.name}, {r.addr}) \\" for r in grp]
            o[-1] = o[-1][:-2]
        write_if_changed(os.path.join(out_dir, "bind", f"{ovl}.h"), "\n".join(o) + "\n")


def check_links(rows, fams):
    """Each family's rows per overlay against its links: the faults found."""
    faults = []
    have = {}
    for r in rows:
        have.setdefault((r.ovl, r.name), r)
    owners = {}
    for f in fams.values():
        for rt in f.routines:
            owners.setdefault(rt.name, set()).add(f.name)
    for f in sorted(fams.values(), key=lambda f: f.name):
        if f.links is None and any(rt.links is None for rt in f.routines):
            faults.append(f"{f.path}: family {f.name} states no links")
            continue
        for rt in f.routines:
            links = rt.links if rt.links is not None else f.links
            for o in OVERLAY_NAMES:
                want = o in links and o not in f.unlinked.get(rt.name, set())
                got = have.get((o, rt.name))
                if want and not got:
                    faults.append(f"{o} links family {f.name} but has no row {rt.name}")
                elif got and not want and o not in f.other.get(rt.name, set()) and (
                        got.family is f or (rt.links is not None and len(owners[rt.name]) == 1)):
                    faults.append(f"{got.where}: {o} has row {rt.name} of family {f.name}, which its copy does not link")
    return faults


def source_list(sources, root):
    if sources:
        with open(sources, encoding="utf-8") as f:
            return [l.strip() for l in f if l.strip()]
    files = []
    for top in ("console", "host", "harness", "game"):
        for d, _, names in os.walk(os.path.join(root, top)):
            files += [os.path.join(d, n) for n in sorted(names) if n.endswith((".cpp", ".cc"))]
    return files


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sources")
    ap.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap.add_argument("--out")
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--overlays", action="store_true")
    args = ap.parse_args()
    if args.overlays:
        print("\n".join(OVERLAY_NAMES))
        return 0
    errors = []
    fams = load_families(find_manifests(args.root), errors)
    rows = gather(source_list(args.sources, args.root), fams, errors)
    if errors:
        for e in errors:
            print(f"ovlbind: {e}", file=sys.stderr)
        return 1
    if args.check:
        faults = check_links(rows + plain_rows(source_list(args.sources, args.root)), fams)
        for f in faults:
            print(f"ovlbind: {f}", file=sys.stderr)
        return 1 if faults else 0
    if not args.out:
        ap.error("--out, --check or --overlays")
    files = source_list(args.sources, args.root)
    emit_headers(rows, fams, args.out, own_rows(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
