#!/usr/bin/env bash
# Checks every shipped level set: each level solvable within its limit on every difficulty.
set -euo pipefail
solver=$1
levels=$2
shopt -s nullglob
files=("$levels"/*)
if [[ ${#files[@]} -eq 0 ]]; then
  echo "no level sets in $levels"
  exit 0
fi
exec "$solver" --check "${files[@]}"
