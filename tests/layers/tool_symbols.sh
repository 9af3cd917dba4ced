#!/usr/bin/env bash
# The tools link only the level data and the rule book: no symbol of the menus, the
# shared resources, the program entry or SDL may be in them.
set -euo pipefail
build="$1"
status=0
for tool in pellix-solve pellix-lint pellix-levelgen; do
  bin="$build/$tool"
  [[ -x "$bin" ]] || { echo "FAIL: $bin not built"; exit 1; }
  found=$(nm -C "$bin" | grep -E ' (app_run|menu_build|res_load|res_free|MM_[A-Z][a-z]+|M_Crt|ME_Crt|sdl_setvideomode|game_state_start_values)\(|SDL_[A-Za-z]+|Mix_[A-Za-z]+' || true)
  if [[ -n "$found" ]]; then
    echo "FAIL: $tool links code above the rule book:"
    echo "$found" | head -20
    status=1
  else
    echo "ok: $tool"
  fi
done
if (( status == 0 )); then echo "3 passed, 0 failed"; fi
exit $status
