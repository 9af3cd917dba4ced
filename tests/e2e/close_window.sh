#!/usr/bin/env bash
# Closes the game's window the way a window manager does (WM_DELETE_WINDOW) in the
# menu, in a game with a marble on its way, and while the restart question waits: each
# time the game ends at once with exit code 0 and "Bye, bye!", and writes its files.
set -uo pipefail
source "$2/tests/e2e/lib/xgame.bash"
trial=$2/tests/e2e/levels/trial
e2e_init "$1" "$2" "$3" close_window "$trial"
e2e_xvfb

# Starts with a fresh configuration and no profiles file, so that both are written anew.
fresh_start() {
  rm -f "$prfs"
  e2e_config
  e2e_start
}
closed_cleanly() {
  e2e_close_window
  e2e_expect_farewell "$1"
  [[ $(stat -c %s "$conf" 2>/dev/null) == 68 ]] || fail "$1: no 68-byte configuration"
  [[ -s $prfs ]] || fail "$1: no profiles file"
}

fresh_start
e2e_key Down                     # the configuration keeps no highlight, but the menu runs
closed_cleanly "closed in the menu"
[[ $(e2e_profiles) == "profile Vandrel 0 0 0" ]] || fail "closed in the menu: $(e2e_profiles)"

fresh_start
e2e_key Return Return
sleep 1.5
e2e_geometry
read -r x y < <(board_cell 1 1 5 4)
e2e_tap "$x" "$y"
e2e_tap $((x + 20)) "$y"         # the red marble rolls right
closed_cleanly "closed in a game"
read -r _ name _ _ _ open flags < <(e2e_profiles | grep '^set')
[[ $name == trial && $open == 1 && $flags == 00 ]] || fail "closed in a game: $(e2e_profiles)"

fresh_start
e2e_key Return Return
sleep 1.5
e2e_key r
e2e_shot restart_question
e2e_mostly_black restart_question "r did not ask"
closed_cleanly "closed at the restart question"
echo "close window ok"
