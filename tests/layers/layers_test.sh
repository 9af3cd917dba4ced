#!/usr/bin/env bash
# The layer check passes on the tree and fails on a copy with an include that reaches up,
# one that reaches sideways within a layer, and a module the list does not know.
set -euo pipefail
root="$1"
check="$root/scripts/check-layers"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$check" "$root/src" >/dev/null

expect_failure() {  # name, expected message part
  local out
  if out=$("$check" "$work/src" 2>&1); then
    echo "FAIL: $1: the check passed"
    exit 1
  fi
  grep -qF -- "$2" <<<"$out" || { echo "FAIL: $1: unexpected message: $out"; exit 1; }
  echo "ok: $1"
}

fresh_copy() {
  rm -rf "$work/src"
  cp -r "$root/src" "$work/src"
}

fresh_copy
echo '#include "shell/app.h"' >>"$work/src/graphics/surface.cpp"
expect_failure "an include of the shell from the toolkit" \
  "graphics/surface.cpp includes shell/app.h from layer"

fresh_copy
echo '#include "graphics/font.h"' >>"$work/src/graphics/fade.cpp"
expect_failure "an include within one layer" "graphics/fade.cpp includes graphics/font.h"

fresh_copy
printf '#pragma once\n' >"$work/src/game/stray.h"
expect_failure "a module missing from the list" "module game/stray is not listed"

echo "4 passed, 0 failed"
