#!/usr/bin/env python3
"""Plays the demo disc headless with seeded random presses of every button.

  tools/soak.py [--twice] [--disc DIR] [--build DIR] SEED FRAMES [SEED FRAMES ...]

Each SEED FRAMES pair is one run of pc_game for FRAMES passes of the frame
loop. It reports, per run, the pass it stopped at and why (the frame limit, or
the fatal message and the trap lines), the time it took and a digest of its
RAM hashes. --twice runs each pair twice and fails when the hashes differ.
--disc reuses a written demo disc (else one is written to a temporary folder
with the build's writer); --build names the build (default build/).
Exit 0 when every run reached its frame limit (with --twice, twice alike).
"""
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import time

# The pad's buttons by the names pc_game's presses take.
BUTTONS = ["SELECT", "START", "UP", "RIGHT", "DOWN", "LEFT", "L1", "L2",
           "R1", "R2", "TRIANGLE", "CIRCLE", "CROSS", "SQUARE"]
# Directions and the action buttons are pressed more often than Start and
# Select, so that play goes on between the menus they open.
WEIGHTS = [1, 2, 8, 6, 6, 6, 3, 3, 3, 3, 4, 4, 5, 4]


class Rng:
    """A 64-bit linear congruential source: the same presses on any Python."""

    def __init__(self, seed):
        self.s = (seed * 0x9E3779B97F4A7C15 + 1) & (2**64 - 1)

    def below(self, n):
        self.s = (self.s * 6364136223846793005 + 1442695040888963407) & (2**64 - 1)
        return (self.s >> 33) % n


def presses(seed, frames):
    rng = Rng(seed)
    total = sum(WEIGHTS)

    def button():
        r = rng.below(total)
        for name, w in zip(BUTTONS, WEIGHTS):
            if r < w:
                return name
            r -= w
        return BUTTONS[-1]

    lines = []
    p = 1 + rng.below(20)
    while p < frames:
        names = [button()]
        if rng.below(4) == 0:
            other = button()
            if other not in names:
                names.append(other)
        hold = 1 + rng.below(40 if rng.below(3) else 120)
        lines.append(f"pass:{p} {'+'.join(names)},{hold}")
        p += 1 + rng.below(30)
    return "\n".join(lines) + "\n"


def stop_reason(err):
    """The stop line of a run's standard error: its frame limit, a fatal
    message or trap, else its last line."""
    keep = [ln for ln in err.splitlines() if ln.startswith(("ps1: ", "pc_missing_func", "pc_game: frames "))]
    if keep:
        return "; ".join(keep[:3])
    lines = [ln for ln in err.splitlines() if ln.strip()]
    return lines[-1] if lines else "(no output)"


def last_pass(err):
    """The pass the run stopped at: its frame limit, else the last pass its
    state trace names (a press or a state step a few passes before)."""
    at = 0
    for ln in err.splitlines():
        if ln.startswith("pc_game: frames ") and " reached" in ln:
            return int(ln.split()[2])
        m = re.search(r" pass=(\d+)", ln)
        if m:
            at = max(at, int(m.group(1)))
    return at


def pc_run(pc_game, cue, work, press_file, frames, extra):
    root = os.path.join(work, "root")
    os.makedirs(os.path.join(root, "build"), exist_ok=True)
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    cmd = [pc_game, "--data-root", root, "--cue", cue, "--press-file", press_file, "--frames", str(frames),
           "--card1-scratch", "--no-card2", "--no-audio"] + extra
    return subprocess.run(cmd, cwd=work, env=dict(os.environ, HOME=home), stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")


def digest_of(path):
    if not os.path.exists(path):
        return "none"
    with open(path, "rb") as f:
        return hashlib.sha1(f.read()).hexdigest()[:16]


def run(pc_game, cue, work, seed, frames, tag):
    """One soak run: the whole length with the state trace and a picture of
    its last pass, then the RAM hash run. The harness ends a RAM hash run at
    its 1,024th disc read at the latest, so the hashes cover the run up to
    that read; the last picture shows where the whole run ended."""
    press_file = os.path.join(work, f"presses-{seed}.txt")
    with open(press_file, "w") as f:
        f.write(presses(seed, frames))
    build = os.path.join(work, "root", "build")
    picture, hashes = f"soak-{seed}-{tag}.png", f"soak-{seed}-{tag}.json"
    t0 = time.time()
    p = pc_run(pc_game, cue, work, press_file, frames,
               ["--trace-state", "--dump-at", f"pass:{frames}", os.path.join(build, picture)])
    took = time.time() - t0
    clean = p.returncode == 0 and f"pc_game: frames {frames} reached" in p.stdout
    h = pc_run(pc_game, cue, work, press_file, frames, ["--ramhash", "build/" + hashes, "--checkpoints", "1023"])
    reads = re.search(r"ramhash: (\d+) checkpoints written", h.stdout)
    digests = f"RAM hashes {digest_of(os.path.join(build, hashes))}" + \
        (f" (to disc read {reads.group(1)})" if reads else "") + f", last picture {digest_of(os.path.join(build, picture))}"
    return clean, last_pass(p.stdout), stop_reason(p.stdout), took, digests


def main(argv):
    args = argv[1:]
    twice = False
    disc = None
    build = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build")
    while args and args[0].startswith("--"):
        if args[0] == "--twice":
            twice = True
            args = args[1:]
        elif args[0] in ("--disc", "--build") and len(args) > 1:
            if args[0] == "--disc":
                disc = os.path.abspath(args[1])
            else:
                build = os.path.abspath(args[1])
            args = args[2:]
        else:
            break
    pairs = []
    try:
        if not args or len(args) % 2:
            raise ValueError
        for i in range(0, len(args), 2):
            pairs.append((int(args[i]), int(args[i + 1])))
        if any(s < 0 or f < 1 for s, f in pairs):
            raise ValueError
    except ValueError:
        print("usage: tools/soak.sh [--twice] [--disc DIR] [--build DIR] SEED FRAMES [SEED FRAMES ...]",
              file=sys.stderr)
        return 2
    pc_game = os.path.join(build, "pc_game")
    with tempfile.TemporaryDirectory(prefix="qor-soak-") as work:
        if disc is None:
            disc = os.path.join(work, "disc")
            w = subprocess.run([os.path.join(build, "tools", "demo_disc"), disc], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
            if w.returncode != 0:
                print(w.stdout, file=sys.stderr)
                print("soak: the demo disc was not written", file=sys.stderr)
                return 1
        cue = os.path.join(disc, "qor-demo.cue")
        ok = True
        for seed, frames in pairs:
            got = [run(pc_game, cue, work, seed, frames, t) for t in (["a", "b"] if twice else ["a"])]
            for clean, at, why, took, digest in got:
                state = "clean" if clean else "STOPPED"
                print(f"soak: seed {seed}: {state} at pass {at} of {frames} in {took:.1f} s "
                      f"({at / took if took else 0:.0f} passes/s); {digest}; {why}")
                ok = ok and clean
            if twice and got[0][4] != got[1][4]:
                print(f"soak: seed {seed}: the two runs differ", file=sys.stderr)
                ok = False
        return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
