#!/usr/bin/env bash
# The in-game keys and questions in a real window, one game on a small time-limited set:
# Tab screenshots beside an existing file, the restart, quit and jump questions answered
# no and then yes (by keys and by taps), the pause, and a level whose four seconds run
# out and which starts again by itself.
set -uo pipefail
source "$2/tests/e2e/lib/xgame.bash"
fixture=$2/tests/e2e/fixtures/clock
e2e_init "$1" "$2" "$3" questions "$fixture"
board=440x440+0+40   # the board area under the chapter banner

e2e_xvfb
e2e_config
e2e_start
e2e_key Return Return   # "New Game", "Start"
sleep 1.5
e2e_geometry
e2e_shot start
e2e_not_flat start "the level is not drawn"

# Tab: the numbers go past a file that is there and never replace it.
printf 'kept' >"$work/run/snapshot_0.bmp"
e2e_key Tab
e2e_wait_file "$work/run/snapshot_1.bmp" "Tab wrote no snapshot_1.bmp past the existing snapshot_0.bmp"
e2e_key Tab
e2e_wait_file "$work/run/snapshot_2.bmp" "a second Tab wrote no snapshot_2.bmp"
sleep 0.3
[[ $(cat "$work/run/snapshot_0.bmp") == kept ]] || fail "snapshot_0.bmp was overwritten"
[[ $(head -c 2 "$work/run/snapshot_1.bmp") == BM && $(identify -format '%wx%h' "$work/run/snapshot_1.bmp") == 640x480 ]] ||
  fail "snapshot_1.bmp is not a 640x480 BMP"
convert "$work/run/snapshot_1.bmp" "$shots/snapshot_1.png"
n=$(compare -fuzz 3% -metric AE "$shots/snapshot_1.png[$board]" "$shots/start.png[$board]" null: 2>&1)
[[ $n == 0 ]] || fail "the snapshot does not show the board on the screen ($n pixels differ)"

# Restart: no keeps the moved marble, a tap says yes and the level starts again.
move_and_drop() {
  play_steps taps "$fixture" 0 "$1" "$2"
  e2e_tap 100 100 3   # deselect: no selection frame in the shots
  e2e_shot "$3"
}
move_and_drop 0 3,2U moved
e2e_changed start moved "the marble did not move" "$board"
e2e_key r
e2e_shot restart_question
e2e_mostly_black restart_question "r did not ask"
e2e_key n
e2e_shot restart_no
e2e_same moved restart_no "no to the restart question changed the level" "$board"
e2e_key r
e2e_tap 320 240
sleep 0.5
e2e_shot restart_yes
e2e_same start restart_yes "yes to the restart question did not set the level up again" "$board"

# Quit: another button says no. Pause: p and p again.
e2e_key Escape
e2e_shot quit_question
e2e_mostly_black quit_question "Escape did not ask"
e2e_tap 320 240 3
e2e_shot quit_no
e2e_same start quit_no "no to the quit question changed the level" "$board"
e2e_key p
e2e_shot paused
e2e_mostly_black paused "p did not pause"
e2e_key p
e2e_shot pause_over
e2e_same start pause_over "the pause did not give the level back" "$board"

# Jump: the second light of the level grid (one chapter: its row at y 371).
e2e_tap 508 377
e2e_shot jump_question
e2e_mostly_black jump_question "a tap on the grid did not ask"
e2e_changed quit_question jump_question "the jump question reads like the quit question"
e2e_key n
e2e_shot jump_no
e2e_same start jump_no "no to the jump question changed the level" "$board"
e2e_tap 508 377
e2e_key y
sleep 0.5
e2e_shot level_2
e2e_changed start level_2 "yes to the jump question did not bring level 2" "$board"

# Level 2 gives four seconds and one: a moved marble is back when they have run out.
move_and_drop 1 2,1R level_2_moved
e2e_changed level_2 level_2_moved "the marble of level 2 did not move" "$board"
e2e_wait_same level_2 "$board" 8 "level 2 did not start again when its time ran out"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended at the time-out"

e2e_key Escape y
sleep 1
e2e_key Escape
e2e_expect_farewell "Escape after the questions"
read -r _ _ solved _ sets < <(e2e_profiles | grep '^profile')
read -r _ name _ _ _ open flags < <(e2e_profiles | grep '^set')
[[ $solved == 0 && $sets == 1 && $name == clock && $open == 1 && $flags == 00 ]] ||
  fail "the profiles file does not hold an open, unsolved record of the set: $(e2e_profiles)"
echo "questions ok"
