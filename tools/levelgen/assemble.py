#!/usr/bin/env python3
"""Writes level-set files from a plan of chosen levels, with fair limits.

usage: assemble.py PLAN LEVELGEN OUT_LEVELS OUT_SOLUTIONS

PLAN is a Python file defining SETS: a list of dicts with 'name', 'limit' ('time' or
'moves') and 'chapters', each chapter a dict with 'name', 'gfx_set' and 'levels', each
level either a file written by `pellix-levelgen gen` or a (figure rows, map rows) pair.
Levels keep their order within a chapter. The optimal charge and a cheapest solution of
every level come from `pellix-levelgen solve`; the limits follow from them (see
docs/levels.md) and the solutions go to OUT_SOLUTIONS/<set name>.
"""
import math
import os
import re
import subprocess
import sys

AUTHOR = "Pellix Team"
# Moves sets: extra moves over the optimum, as a share of it, by chapter (at least one).
MOVE_MARGIN = [0.5, 0.35, 0.25, 0.15, 0.1, 0.06, 0.05, 0.05, 0.05, 0.05]
# Time sets: seconds over a steady pace (2 s of thought a move plus the rolling time).
TIME_FACTOR = [2.0, 1.8, 1.6, 1.45, 1.3, 1.2, 1.15, 1.1, 1.1, 1.1]
# and seconds to take in a new map before the first move, by chapter.
READ_S = [30, 20, 15, 10, 10, 8, 6, 5, 5, 5]
# and the seconds in which the clock shows red and the alarm sounds: a player at a
# steady pace never hears it.
ALARM_S = 30
THINK_S = 2.0
ROLL_MS_PER_CELL = 32 / 0.15


def read_generated(path):
    text = open(path).read()
    fig = re.search(r"<figure>\n(.*?)</figure>", text, re.S).group(1)
    mp = re.search(r"<map>\n(.*?)</map>", text, re.S).group(1)
    rows = lambda s: [r[:-1] for r in s.split("\n") if r.endswith(";")]
    # A figure is at least two columns wide: a one-column one gets a column of "any".
    return [r.ljust(2) for r in rows(fig)], rows(mp)


def level_text(figure, rows, limit):
    out = ["<level>", "limit=%d;" % limit, "map_w=%d;" % len(rows[0]),
           "map_h=%d;" % len(rows), "fig_w=%d;" % len(figure[0]),
           "fig_h=%d;" % len(figure), "<figure>"]
    out += [r + ";" for r in figure] + ["</figure>", "<map>"]
    out += [r + ";" for r in rows] + ["</map>", "</level>"]
    return out


def set_text(s, levels, limits):
    chapters = s["chapters"]
    out = ["<info>", "levels=%d;" % len(chapters[0]["levels"]),
           "chapters=%d;" % len(chapters), "limit=%s;" % s["limit"], "</info>"]
    for c, ch in enumerate(chapters):
        out += ["<chapter>", "name=%s;" % ch["name"], "author=%s;" % AUTHOR,
                "gfx_set=%s;" % ch["gfx_set"], "open=%d;" % (1 if c == 0 else 0)]
        for l, _ in enumerate(ch["levels"]):
            fig, rows = levels[c][l]
            out += level_text(fig, rows, limits[c][l])
        out += ["</chapter>"]
    return "\n".join(out) + "\n"


def limit_for(kind, chapter, charge, moves, rolled):
    if kind == "moves":
        return charge + max(1, int(round(charge * MOVE_MARGIN[chapter])))
    pace = THINK_S * moves + rolled * ROLL_MS_PER_CELL / 1000
    return int(math.ceil(pace * TIME_FACTOR[chapter])) + READ_S[chapter] + ALARM_S


def main():
    plan, levelgen, out_levels, out_solutions = sys.argv[1:5]
    env = {}
    exec(open(plan).read(), env)
    for s in env["SETS"]:
        levels = [[read_generated(l) if isinstance(l, str) else
                   ([r.replace(".", " ") for r in l[0]], l[1]) for l in ch["levels"]]
                  for ch in s["chapters"]]
        path = os.path.join(out_levels, s["name"])
        zero = [[1 for _ in ch] for ch in levels]
        open(path, "w").write(set_text(s, levels, zero))
        solved = subprocess.run([levelgen, "solve", path], capture_output=True, text=True)
        if solved.returncode != 0:
            sys.exit("%s: %s" % (s["name"], solved.stdout))
        limits = [[0 for _ in ch] for ch in levels]
        lines = []
        for line in solved.stdout.splitlines()[1:]:
            head, steps = line.split(" : ")
            c, l, charge, moves, rolled = (int(v) for v in head.split()[:5])
            limits[c][l] = limit_for(s["limit"], c, charge, moves, rolled)
            lines.append("%d %d %d %s" % (c, l, charge, steps))
        open(path, "w").write(set_text(s, levels, limits))
        with open(os.path.join(out_solutions, s["name"]), "w") as f:
            f.write("# chapter level optimal-charge steps (x,y and U R D L), from 0\n")
            f.write("\n".join(lines) + "\n")
        print(s["name"], "written")


main()
