#!/usr/bin/env bash
# Plays a whole level set from the menu to its end in a real window under Xvfb, with the
# solver's solutions as the moves: taps for every other level, the arrow keys for the rest.
# Then the set is over, the menu is back, and the profiles file records every level.
# By default the small trial set; PELLIX_E2E_SET=Meadow (or another shipped set with its
# solutions in tests/leveldata/solutions) plays that one. Screenshots: <build>/e2e-shots/play.
set -uo pipefail
source_dir=$(cd "$2" && pwd)
build=$(cd "$3" && pwd)
set_name=${PELLIX_E2E_SET:-trial}
if [[ $set_name == trial ]]; then
  set_file=$source_dir/tests/e2e/levels/trial
  solutions=$source_dir/tests/e2e/solutions/trial
else
  set_file=$source_dir/data/levels/$set_name
  solutions=$source_dir/tests/leveldata/solutions/$set_name
fi
work=$(mktemp -d)
mkdir -p "$work/game/levels"
cp "$1" "$work/game/pellix"
ln -s "$build/gfx" "$work/game/gfx"
ln -s "$build/sounds" "$work/game/sounds"
cp "$set_file" "$work/game/levels/"
game=$work/game/pellix
shots=$build/e2e-shots/play
rm -rf "$shots"
mkdir -p "$shots"
export HOME=$work XDG_CONFIG_HOME=$work/.config
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
game_pid=
xvfb_pid=

cleanup() {
  [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  import -window root "$shots/failure.png" 2>/dev/null
  echo "--- stdout"; tail -n 20 "$work/out" 2>/dev/null
  echo "--- stderr"; cat "$work/err" 2>/dev/null
  exit 1
}

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
display=$(head -n 1 "$work/display")
[[ -n "$display" ]] || fail "Xvfb did not start"
export DISPLAY=":$display"
for _ in $(seq 1 100); do
  xdotool getmouselocation >/dev/null 2>&1 && break
  sleep 0.1
done

# Windowed, no fades; keys: arrows to move, F3 to undo.
mkdir -p "$work/.config/korvex"
{
  printf 'Vandrel\0\0\0\0\0'
  for v in 0 0 1 6 1 1 0 0 1 273 274 276 275 284; do
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $((v >> 8 & 255)) 0 0)"
  done
} >"$work/.config/korvex/pellix.conf"

# Map sizes and limits of every level, in file order: "chapter level map_w map_h limit";
# timed is 1 in a time-limited set.
sizes=$(awk -F'[=;]' '
  /^<chapter>/ { c++; l = -1 }
  /^<level>/ { l++ }
  /^limit=/ { limit = $2 }
  /^map_w=/ { w = $2 }
  /^map_h=/ { print c - 1, l, w, $2, limit }' "$set_file")
timed=0
grep -q '^limit=time;' "$set_file" && timed=1

shot() { import -window root "$shots/$1.png" || fail "no screenshot $1"; }

key() { xdotool key --delay 60 "$@"; }

# The pixel in the window of the middle of cell (x, y), for the level being played.
board_x=0 board_y=0
cell() { echo $((board_x + 32 * $1 + 16)) $((board_y + 32 * $2 + 16)); }

"$game" >"$work/out" 2>"$work/err" &
game_pid=$!
wid=
for _ in $(seq 1 300); do
  wid=$(xdotool search --name "^Pellix 1\.0$" 2>/dev/null | head -n 1)
  [[ -n "$wid" ]] && grep -q "loading graphics sets" "$work/out" 2>/dev/null && break
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended during start-up"
  sleep 0.1
done
[[ -n "$wid" ]] || fail "no window named 'Pellix 1.0'"
sleep 1
xdotool mousemove --window "$wid" 5 5
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 0.3
key Return   # "New Game"
sleep 0.5
key Return   # "Start"
sleep 1.5

played=0
while read -r chapter level _ steps; do
  [[ $chapter == \#* || -z $chapter ]] && continue
  read -r w h limit < <(awk -v c="$chapter" -v l="$level" '$1 == c && $2 == l { print $3, $4, $5 }' <<<"$sizes")
  board_x=$(((640 - 32 * w - 200) / 2))
  board_y=$(((480 - 32 * h) / 2))
  # Long enough for a leg across the whole map, twice for arrows and teleports; but in a
  # timed set never so long that the steps (about 0.4 s of pointer and keys each) and a few
  # seconds of set-up outrun the clock, which would restart the level under the script.
  # A leg across the map once is the least: the clock of every shipped level allows it.
  rest=$(awk -v n=$((w > h ? w : h)) -v steps="$(wc -w <<<"$steps")" -v limit="$limit" \
    -v timed="$timed" 'BEGIN {
      once = (n * 32 / 0.15 + 300) / 1000; rest = (n * 32 / 0.15 * 2 + 300) / 1000
      if (timed) { budget = (limit + 1 - 4) / steps - 0.4; if (budget < rest) rest = budget }
      if (rest < once) rest = once
      printf "%.2f", rest }')
  by_keys=$((played % 2))
  for step in $steps; do
    xy=${step%[URDL]}
    dir=${step: -1}
    x=${xy%,*}
    y=${xy#*,}
    read -r px py < <(cell "$x" "$y")
    xdotool mousemove --window "$wid" "$px" "$py"
    sleep 0.08
    xdotool click 1
    sleep 0.08
    if ((by_keys)); then
      case $dir in U) k=Up ;; D) k=Down ;; L) k=Left ;; R) k=Right ;; esac
      key "$k"
    else
      case $dir in U) py=$((py - 20)) ;; D) py=$((py + 20)) ;; L) px=$((px - 20)) ;; R) px=$((px + 20)) ;; esac
      xdotool mousemove --window "$wid" "$px" "$py"
      sleep 0.08
      xdotool click 1
    fi
    sleep "$rest"
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended in level $chapter/$level"
  done
  shot "c${chapter}_l${level}_solved"
  # The burst, then the results screen: a key each.
  sleep 0.5
  key space
  sleep 1.5
  shot "c${chapter}_l${level}_results"
  key space
  sleep 1
  played=$((played + 1))
done <"$solutions"

shot after_last_level
grep -q "saving profiles... ok" "$work/out" || fail "the profiles were not saved after the set"
# Back in the menu: Escape ends the program.
key Escape
for _ in $(seq 1 100); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$game_pid" 2>/dev/null && fail "the menu did not take Escape after the set"
wait "$game_pid"
rc=$?
game_pid=
((rc == 0)) || fail "exit code $rc"
tail -n 1 "$work/out" | grep -qx "Bye, bye!" || fail "no farewell"
# The profiles file: the one profile's solved count, and every flag of its record for the
# set (count, name 12, solved, score, average, sets; then name 32, total, per chapter,
# chapters, the open flags and the solved flags).
prfs=$work/.config/korvex/pellix.prfs
i32() { od -An -t d4 -j "$1" -N 4 "$prfs" | tr -d ' '; }
solved=$(i32 16)
total=$(i32 64)
chapters=$(i32 72)
unsolved=$(od -An -t u1 -v -j $((76 + chapters)) -N "$total" "$prfs" | tr -s ' ' '\n' | grep -c '^0$')
echo "levels played: $played; profile: $solved solved, score $(i32 20); record: $total levels, $unsolved unsolved"
((solved == played && total == played && unsolved == 0)) || fail "the profile does not record the whole set"
echo "play set ok"

