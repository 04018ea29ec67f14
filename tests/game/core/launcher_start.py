#!/usr/bin/env python3
"""pc_game's launcher as a player meets it, on an X server of its own
(xvfb_run.sh): waits for the launcher window, clicks Start with xdotool and
waits for the game that Start runs to end.

usage: launcher_start.py PC_GAME [ARGS...]
Prints the game's output, then "exit CODE".
"""
import shutil
import subprocess
import sys
import time

if shutil.which("xdotool") is None:
    sys.exit("launcher_start: xdotool is missing (tools/deps.sh installs it)")


def xdo(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True,
                          timeout=30).stdout


game = subprocess.Popen(sys.argv[1:], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
try:
    win = xdo("search", "--sync", "--onlyvisible", "--name", "^Orvanta$").split()[0]
    xdo("windowfocus", "--sync", win)
    geo = dict(kv.split("=") for kv in xdo("getwindowgeometry", "--shell", win).split())
    x, y, w, h = (int(geo[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
    time.sleep(0.5)
    # Start sits left of Quit at the bottom right (see launcher_player_test.py).
    xdo("mousemove", "--sync", x + w - 18 - 85 - 10 - 42, y + h - 14 - 13)
    time.sleep(0.1)
    xdo("click", "1")
    out, _ = game.communicate(timeout=60)
except Exception as e:  # the launcher never came up or Start did nothing
    game.kill()
    out, _ = game.communicate()
    out += "\nlauncher_start: %r\n" % (e,)
print(out)
print("exit", game.returncode)
