#!/usr/bin/env bash
# Plays the first two levels of one shipped level set (the fourth argument) in a real
# window as a player would: the set chosen in the New Game menu, in sets limited by
# moves a first move taken back with F3, the first level solved by taps, the second by
# the arrow keys, each results screen left with a key. The third
# level comes up; Escape and y end the game, Escape ends the program, and the profiles
# file holds both levels, the open first chapter and the score the rules give.
set -uo pipefail
set_name=$4
source "$2/tests/e2e/lib/xgame.bash"
e2e_init "$1" "$2" "$3" "first_levels/$set_name"
set_file=$source_dir/data/levels/$set_name
solutions=$source_dir/tests/leveldata/solutions/$set_name
[[ -f $set_file && -f $solutions ]] || fail "no set or no solutions for $set_name"
# The sets are listed by name; the menu's "Levelset:" switch starts at the first one.
set_index=$(ls "$work/game/levels" | grep -nx "$set_name" | cut -d: -f1)
set_index=$((set_index - 1))

e2e_xvfb
e2e_config
e2e_start
e2e_key Return                  # "New Game"
e2e_key Down Down               # "Levelset:", past "Difficulty:"
for ((i = 0; i < set_index; i++)); do e2e_key Right; done
e2e_shot new_game
e2e_key Up Up Return            # "Start"
sleep 1.5
e2e_geometry
[[ "$win_w"x"$win_h" == 640x480 ]] || fail "the game screen is ${win_w}x$win_h, not 640x480"
e2e_shot level_1
e2e_not_flat level_1 "the first level is not drawn"

# In a set limited by moves, undo gives the move back: the marble to its cell and the
# count on the panel (the rest of the board moves by itself: arrows and teleports turn).
if grep -q '^limit=moves' "$set_file"; then
  read -r _ _ _ first_step _ < <(awk '$1 == 0 && $2 == 0' "$solutions")
  read -r w h < <(level_sizes "$set_file" | awk '$1 == 0 && $2 == 0 { print $3, $4 }')
  read -r cx cy < <(board_cell "${first_step%%,*}" "$(tr -d URDL <<<"${first_step#*,}")" "$w" "$h")
  cell=32x32+$((cx - 16))+$((cy - 16))
  play_steps keys "$set_file" 0 0 "$first_step"
  e2e_shot first_move
  e2e_changed level_1 first_move "the first move left its cell as it was" "$cell" 10
  e2e_changed level_1 first_move "the first move did not count" 200x80+440+80 10
  e2e_key F3
  e2e_tap 5 5 3                 # put the marble down: no frame in the shot
  e2e_shot first_move_undone
  e2e_same level_1 first_move_undone "F3 did not bring the marble back" "$cell"
  e2e_same level_1 first_move_undone "F3 did not give the move back" 200x80+440+80
fi

# The first two levels of the first chapter, by taps and then by keys.
expected=0
for level in 0 1; do
  read -r _ _ charge steps < <(awk -v l=$level '$1 == 0 && $2 == l' "$solutions")
  [[ -n "$steps" ]] || fail "no solution for level $level"
  how=taps
  ((level == 1)) && how=keys
  play_steps "$how" "$set_file" 0 "$level" "$steps"
  leave_results "results_$((level + 1))"
  e2e_not_flat "results_$((level + 1))" "the results screen of level $((level + 1)) is blank"
  # Moves sets: Normal gives 1000 and 50 a move left of the allowance, which is the
  # file's limit plus a tenth of it five times over (rounded up, then up to even).
  limit=$(awk -v l=$level '/^<chapter>/ { c++; n = -1 } /^<level>/ { n++ }
    c == 1 && n == l && /^limit=/ { sub(/^limit=/, ""); sub(/;.*/, ""); print }' "$set_file")
  allowance=$((limit + (5 * limit + 9) / 10))
  ((allowance % 2)) && allowance=$((allowance + 1))
  expected=$((expected + 1000 + 50 * (allowance - charge)))
done
e2e_shot level_3
e2e_not_flat level_3 "the third level is not drawn"
e2e_changed level_1 level_3 "the third level looks like the first" 440x480+0+0

# Escape asks first; y leaves the game for the menu.
xdotool key Escape
sleep 0.5
e2e_shot quit_question
e2e_mostly_black quit_question "Escape did not ask"
e2e_key y
sleep 1.5
grep -q "saving profiles... ok" "$work/out" || fail "the profiles were not saved when the game ended"
e2e_geometry
e2e_shot menu_after
e2e_changed quit_question menu_after "the menu did not come back"
e2e_key Escape
e2e_expect_farewell "Escape in the menu"

profiles=$(e2e_profiles)
echo "$profiles"
read -r _ name solved score sets < <(grep '^profile' <<<"$profiles")
[[ $name == Vandrel && $solved == 2 && $sets == 1 ]] || fail "the profile does not hold two solved levels of one set"
read -r _ sname total per chapters open flags < <(grep '^set' <<<"$profiles")
[[ $sname == "$set_name" ]] || fail "the set record is named $sname"
[[ $open == 1* ]] || fail "the first chapter is not open ($open)"
[[ ${flags:0:3} == 110 ]] || fail "levels 1 and 2 solved, 3 not expected; flags ${flags:0:3}"
[[ $(tr -cd 1 <<<"$flags" | wc -c) == 2 ]] || fail "other levels marked solved"
((total == per * chapters)) || fail "record sizes $total != $per x $chapters"
if grep -q '^limit=moves' "$set_file"; then
  ((score == expected)) || fail "score $score, the rules give $expected"
else
  ((score > 2000)) || fail "score $score on a time-limited set"
fi
echo "first levels of $set_name ok: score $score"
