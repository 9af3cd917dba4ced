#!/usr/bin/env bash
# Profiles through the menus in a real window: "Orla" typed and created (a second
# creation is refused), a level solved by each of the two profiles, the best-profiles
# table before and after, Orla cleared, Vandrel deleted, the last profile kept; the
# profiles file is read after the games and at the end.
set -uo pipefail
source "$2/tests/e2e/lib/xgame.bash"
trial=$2/tests/e2e/levels/trial
e2e_init "$1" "$2" "$3" profiles "$trial"

e2e_xvfb
e2e_config
e2e_start

# Create "Orla": New Game, "Edit Profiles", "Create Profile", the name typed over Vandrel.
e2e_key Return Down Down Down Down Return Return
e2e_shot create_menu
e2e_key BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace shift+o r l a
e2e_shot name_typed
e2e_changed create_menu name_typed "the typed name does not show" "" 10
e2e_key Down Return Return      # "Create Profile", "Yes"
e2e_key Return Return           # again: refused
grep -qx "WARNING: profile 'Orla' already exists" "$work/out" || fail "a second Orla was not refused"
e2e_key Down Return Down Down Down Return   # "Back" to Edit Profiles, "Back" to New Game

# The best-profiles table with both at 0: the later profile ranks first.
e2e_key Down Return Down Return # New Game "Back", Main "Best Profiles"
e2e_shot best_before
e2e_tap 320 240
e2e_shot best_left
e2e_changed best_before best_left "a tap did not leave the table"

# One level each: Vandrel by taps, then Orla (chosen with Right) by keys.
play_first_level() {
  e2e_key Return                # "Start"
  sleep 1.5
  e2e_geometry
  sleep "$3"
  play_steps "$1" "$trial" 0 0 "3,2U 1,1R"
  leave_results "results_$2"
  e2e_key Escape y
  sleep 1
  e2e_geometry
}
e2e_key Up Return Up Up Up Up Up   # Main "New Game", from "Back" up to "Start"
play_first_level taps Vandrel 0
e2e_key Down Down Down Right Up Up Up   # "Profile:" Orla, back to "Start"
play_first_level keys Orla 2   # two seconds later: 100000 points fewer
profiles=$(e2e_profiles)
echo "$profiles"
read -r _ _ v_solved v_score v_sets < <(grep '^profile Vandrel' <<<"$profiles")
read -r _ _ o_solved o_score o_sets < <(grep '^profile Orla' <<<"$profiles")
[[ $v_solved == 1 && $o_solved == 1 && $v_sets == 1 && $o_sets == 1 ]] ||
  fail "the two profiles do not each hold one solved level"
((o_score > 1000 && v_score > o_score)) || fail "scores $v_score and $o_score: Orla took longer"

# The table again: the rows follow the scores, and both rows' numbers changed.
e2e_key Down Down Down Down Down Return Down Return   # New Game "Back", "Best Profiles"
e2e_shot best_after
e2e_tap 320 240
h=$(identify -format '%h' "$build/gfx/f_yellow.bmp")
row() { echo "$2x${h}+$1+$((100 + $3 * (h + 2)))"; }   # X WIDTH ROW
for r in 0 1; do
  e2e_changed best_before best_after "row $((r + 1)): the solved count and score did not change" "$(row 240 360 "$r")" 10
done
e2e_same best_before best_after "a third row appeared" "$(row 0 640 2)"
# Before, Orla (later in the list) was above Vandrel at the same score; now Vandrel leads.
e2e_same_text best_before "$(row 40 200 1)" best_after "$(row 40 200 0)" \
  "Vandrel, with the higher score, is not in the first row"
e2e_same_text best_before "$(row 40 200 0)" best_after "$(row 40 200 1)" \
  "Orla is not in the second row"

# Clear Orla (still chosen), then delete Vandrel; the last profile cannot be deleted.
e2e_key Up Return Up Return     # Main "New Game", New Game "Edit Profiles"
e2e_key Up Up Return            # from "Back": "Clear Profile"
e2e_key Down Return Return      # "Clear Profile", "Yes"
e2e_key Down Return Down Return # "Back", "Delete Profile"
e2e_key Left Down Return Return # "Profile:" Vandrel, "Delete Profile", "Yes"
e2e_shot deleted
e2e_key Return Return           # "Delete Profile", "Yes" on the only profile
grep -qx "WARNING: last profile cannot be deleted" "$work/out" || fail "the last profile was deleted"
e2e_key Escape
e2e_expect_farewell "Escape after the profiles"
profiles=$(e2e_profiles)
[[ $profiles == "profile Orla 0 0 0" ]] || fail "left in the file: $profiles"
[[ $(head -c 12 "$conf" | od -An -tx1 | tr -d ' \n') == 4f726c6100* && $(conf_get profile_index) == 0 ]] ||
  fail "the configuration does not keep the typed name and the first profile"
echo "profiles ok: Vandrel $v_score, Orla $o_score"
