#!/usr/bin/env bash
# Changes every kind of setting through the Options and New Game menus in a real window,
# by keys and by the stylus, plays a move with the keys just bound, and finds the
# settings again in the 68-byte configuration after the game ends and after a second
# run that sets the game back to a window.
set -uo pipefail
source "$2/tests/e2e/lib/xgame.bash"
e2e_init "$1" "$2" "$3" options "$2/tests/e2e/levels/trial"

e2e_xvfb
e2e_config
e2e_start
e2e_shot title

# Controls: "Up" to the letter w (p is the game's own key and is refused), "Undo" to F11
# (F12 is refused).
e2e_key Down Down Return          # Main: "Options"
e2e_key Return                    # Options: "Controls"
e2e_shot controls
e2e_key Return                    # "Up" waits for a key
e2e_shot controls_wait
e2e_changed controls controls_wait "\"Up\" did not wait for a key" "" 10
e2e_key p w
e2e_key Down Down Down Down Return F12 F11
e2e_shot controls_bound
e2e_key Down Return               # "Back" to Options

# Audio: sound off, volume from 6 up past 8 to 1.
e2e_key Down Down Return          # Options: "Audio"
e2e_shot audio
e2e_key Return                    # "Sound: " Off
e2e_key Down Right Right Right    # "Volume: " 7, 8, 1
e2e_shot audio_changed
e2e_changed audio audio_changed "the audio settings did not change on the screen" "" 10
e2e_key Down Return               # "Back" to Options

# Graphics, by the stylus: Animations off.
e2e_key Up Return                 # Options: "Graphics"
e2e_shot graphics
menu_tap 0 5                      # "Animations:" Off
e2e_shot graphics_tapped
e2e_changed graphics graphics_tapped "a tap on \"Animations:\" changed nothing" "" 10
menu_tap 4 5                      # "Back" to Options
menu_tap 4 5                      # Options: "Back" to Main
e2e_shot main_again
e2e_changed graphics_tapped main_again "two taps on \"Back\" did not return to Main"

# Difficulty: Normal, Easy, then round to Brainstorm.
e2e_key Up Up Return Down Left Left
e2e_shot new_game

# A game with these keys: w moves the selected marble up, F11 takes the move back.
e2e_key Up Return                 # "Start"
sleep 1.5
e2e_geometry
e2e_shot level
read -r mx my < <(board_cell 3 2 5 4)
e2e_tap "$mx" "$my"
e2e_key Up                        # no longer bound: nothing moves
sleep 0.5
e2e_tap "$mx" "$my" 3             # deselect, so that no frame is drawn
e2e_shot level_up_arrow
e2e_same level level_up_arrow "the arrow key still moved the marble" 440x440+0+40
e2e_tap "$mx" "$my"
e2e_key w
sleep 0.6
e2e_shot level_w
e2e_changed level level_w "w did not move the marble" 440x440+0+40
e2e_key F11
sleep 0.3
e2e_tap "$mx" "$my" 3             # deselecting also forgets the move, so it comes last
e2e_shot level_undone
e2e_same level level_undone "F11 did not take the move back" 440x440+0+40
e2e_key Escape y
sleep 1.5
e2e_geometry

# Graphics again: full screen on and the dim effect on, then Escape ends the program.
# The game ended in the New Game menu, on "Start".
e2e_key Down Down Down Down Down Return  # New Game: "Back"
e2e_key Down Down Return              # Main: "Options"
e2e_key Up Up Return                   # Options, from the "Back" tapped last: "Graphics"
e2e_key Up Up Return                   # from "Back": "Fullscreen:" On, at once
sleep 1                                # a new mode: keys sent while it is set can be lost
e2e_key Down Return                    # "Dim Effect:" On
e2e_shot graphics_last
e2e_key Escape
e2e_expect_farewell "Escape after the options"

[[ $(stat -c %s "$conf") == 68 ]] || fail "the configuration is not 68 bytes"
expected="sound_on=0 volume=1 animations=0 fullscreen=1 dim_effect=1 difficulty=3 key_up=119 key_down=274 key_left=276 key_right=275 key_undo=292"
check_conf() {
  local kv got=""
  for kv in $1; do got+="${kv%%=*}=$(conf_get "${kv%%=*}") "; done
  [[ "${got% }" == "$1" ]] || fail "$2: the configuration holds $got"
}
check_conf "$expected" "after the first run"
[[ $(head -c 12 "$conf" | od -An -tx1 | tr -d ' \n') == 56616e6472656c0000000000 ]] ||
  fail "the profile name field changed"

# A second run reads the settings back and stores them again; only the window changes:
# Graphics, "Fullscreen:" Off, by keys.
e2e_start_any
e2e_key Down Down Return Down Return Down Return
e2e_key Escape
e2e_expect_farewell "Escape in the second run"
check_conf "${expected/fullscreen=1/fullscreen=0}" "after the second run"
echo "options ok: $(for f in "${E2E_FIELDS[@]}"; do printf '%s=%s ' "$f" "$(conf_get "$f")"; done)"
