#!/usr/bin/env bash
# The full proof of the shipped levels, run on demand (too slow for every test run):
# pellix-solve --check proves each level solvable within its limit on every difficulty
# and finds its optimal charge, which must equal the one recorded beside its stored
# solution. The solver's figures per level are written to PROOFS/<set>.
# Usage: prove.sh PELLIX-SOLVE LEVELS-FOLDER SOLUTIONS-FOLDER [PROOFS-FOLDER]
set -euo pipefail
solver=$1
levels=$2
solutions=$3
proofs=${4:-}
status=0
for set in "$levels"/*; do
  [[ -f "$set" ]] || continue
  name=$(basename "$set")
  json=$("$solver" --check --format json --max-states 50000000 "$set") || status=1
  table=$(python3 "$(dirname "$0")/proof_table.py" "$name" "$solutions/$name" <<<"$json") ||
    status=1
  if [[ -n "$proofs" ]]; then
    printf '%s\n' "$table" > "$proofs/$name"
  fi
  echo "$name: $(grep -vc '^#' <<<"$table") levels proven"
done
exit $status
