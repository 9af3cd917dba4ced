#!/usr/bin/env bash
# Plays the title screen in a real window under Xvfb, as a player would: keys and the
# pointer move through the menus, the best-profiles table comes and goes, Escape and
# the "Quit" entry end the game. Screenshots are kept in <build>/e2e-shots/menu_window.
set -uo pipefail
source "$2/tests/e2e/lib/xgame.bash"
e2e_init "$1" "$2" "$3" menu_window

e2e_xvfb
e2e_config

# The highlight fade takes about 0.9 s; these shots wait for it to settle.
shot() {
  sleep 0.6
  e2e_shot "$1"
}

e2e_start
shot title
e2e_key Down Down
shot main_options
e2e_changed title main_options "Down did not move the highlight" "" 0
e2e_key Return
shot options
e2e_changed main_options options "Return did not open Options" "" 0
e2e_key Down Down Down Return
shot options_back
e2e_same main_options options_back "Back did not return to Main with Options highlighted"

# The best-profiles table covers the menu and leaves it exactly as it was.
e2e_key Up
shot main_best
xdotool keydown Return
sleep 0.5
xdotool keyup Return
sleep 0.5
e2e_shot best
e2e_changed main_best best "the best-profiles table did not show" "" 1000
xdotool keydown a
sleep 0.3
e2e_shot best_key_down
e2e_same best best_key_down "a key press left the table"
xdotool keyup a
shot best_left
e2e_same main_best best_left "the menu was not put back after the table"

# Escape released anywhere ends the game in order.
e2e_key Escape
e2e_expect_farewell "Escape"

# The pointer: from "New Game" onto "Quit" (the last of the four Main entries), a tap.
e2e_start
read -r x y < <(menu_entry 0 4)
e2e_point "$x" "$y"
read -r x y < <(menu_entry 3 4)
e2e_point "$x" $((y - 2))
shot main_pointer_quit
e2e_changed title main_pointer_quit "the pointer did not move the highlight to Quit" "" 0
xdotool click 1
e2e_expect_farewell "Quit"
echo "menu window ok"
