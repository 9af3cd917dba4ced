#!/usr/bin/env bash
# Plays a whole level set from the menu to its end in a real window under Xvfb, with the
# solver's solutions as the moves: taps for every other level, the arrow keys for the rest.
# Then the set is over, the menu is back, and the profiles file records every level.
# By default the small trial set; PELLIX_E2E_SET=Meadow (or another shipped set with its
# solutions in tests/leveldata/solutions) plays that one. Screenshots: <build>/e2e-shots/play.
set -uo pipefail
set_name=${PELLIX_E2E_SET:-trial}
if [[ $set_name == trial ]]; then
  set_file=$2/tests/e2e/levels/trial
  solutions=$2/tests/e2e/solutions/trial
else
  set_file=$2/data/levels/$set_name
  solutions=$2/tests/leveldata/solutions/$set_name
fi
source "$2/tests/e2e/lib/xgame.bash"
e2e_init "$1" "$2" "$3" play "$set_file"

e2e_xvfb
e2e_config
e2e_start
e2e_key Return   # "New Game"
e2e_key Return   # "Start"
sleep 1.5

played=0
while read -r chapter level _ steps; do
  [[ $chapter == \#* || -z $chapter ]] && continue
  how=taps
  ((played % 2)) && how=keys
  play_steps "$how" "$set_file" "$chapter" "$level" "$steps"
  e2e_shot "c${chapter}_l${level}_solved"
  leave_results "c${chapter}_l${level}_results"
  played=$((played + 1))
done <"$solutions"

e2e_shot after_last_level
grep -q "saving profiles... ok" "$work/out" || fail "the profiles were not saved after the set"
# Back in the menu: Escape ends the program.
e2e_key Escape
e2e_expect_farewell "Escape after the set"
read -r _ _ solved score _ < <(e2e_profiles | grep '^profile')
read -r _ _ total _ _ _ flags < <(e2e_profiles | grep '^set')
echo "levels played: $played; profile: $solved solved, score $score; record: $total levels, flags $flags"
((solved == played && total == played)) || fail "the profile does not record the whole set"
[[ $flags != *0* ]] || fail "levels left unsolved in the record: $flags"
echo "play set ok"
