#!/usr/bin/env python3
"""Reads pellix-solve --check --format json lines on standard input and prints the proof
table of one set; exits 1 when a level failed or its optimum differs from the recorded one.
usage: proof_table.py SET-NAME SOLUTIONS-FILE"""
import json, sys
name, solutions = sys.argv[1], sys.argv[2]
recorded = {}
for line in open(solutions):
    if line.strip() and not line.startswith("#"):
        c, l, opt = line.split()[:3]
        recorded[(int(c), int(l))] = int(opt)
bad = 0
print("# chapter level optimal limit states seconds (pellix-solve --check)")
for line in sys.stdin:
    if not line.startswith("{"):
        continue
    r = json.loads(line)
    key = (r["chapter"], r["level"])
    if not r.get("passed") or recorded.get(key) != r.get("optimal"):
        print("%s %d %d: optimal %s, recorded %s, passed %s" % (name, key[0], key[1],
              r.get("optimal"), recorded.get(key), r.get("passed")), file=sys.stderr)
        bad = 1
    print("%d %d %d %d %d %.3f" % (key[0], key[1], r["optimal"], r["limit"], r["stored"],
                                   r["seconds"]))
sys.exit(bad)
