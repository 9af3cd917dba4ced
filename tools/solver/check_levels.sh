#!/usr/bin/env bash
# Checks every shipped level set with pellix-solve: each level solvable within its limit
# on every difficulty. Usage: check_levels.sh PELLIX-SOLVE LEVELS-FOLDER
# The bound on stored states keeps a runaway search from holding up the test run; a
# level that needs more is reported as a failure ("search gave up").
set -euo pipefail
solver=$1
levels=$2
files=()
if [[ -d "$levels" ]]; then
  for f in "$levels"/*; do
    [[ -f "$f" ]] && files+=("$f")
  done
fi
if [[ ${#files[@]} -eq 0 ]]; then
  echo "no level sets in $levels: nothing to check"
  exit 0
fi
exec "$solver" --check --max-states 5000000 "${files[@]}"
