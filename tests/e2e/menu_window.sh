#!/usr/bin/env bash
# Plays the title screen in a real window under Xvfb, as a player would: keys and the
# pointer move through the menus, the best-profiles table comes and goes, Escape and
# the "Quit" entry end the game. Screenshots are kept in <build>/e2e-shots.
set -uo pipefail
build=$3
work=$(mktemp -d)
source "$2/tests/e2e/lib/install.bash"
game=$(pellix_install "$work/game" "$1" "$2" "$3")
shots=$build/e2e-shots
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
  echo "--- stdout"; cat "$work/out" 2>/dev/null
  echo "--- stderr"; cat "$work/err" 2>/dev/null
  exit 1
}

# A display of our own: Xvfb picks a free number itself and writes it to us, so runs
# side by side never share one. -noreset keeps it up when a client (xdotool's first
# probe) disconnects; without it the game's own connection can land in the reset.
Xvfb -displayfd 3 -noreset -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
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
xdotool getmouselocation >/dev/null 2>&1 || fail "Xvfb did not start"

# Windowed and without fades, so that the window has its caption and the pointer is free.
mkdir -p "$work/.config/korvex"
{
  printf 'Vandrel\0\0\0\0\0'
  for v in 0 0 1 6 1 1 0 0 1 273 274 276 275 284; do
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $((v >> 8 & 255)) 0 0)"
  done
} >"$work/.config/korvex/pellix.conf"

start_game() {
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
}

# Waits for the game to end by itself; returns its exit code.
wait_game() {
  for _ in $(seq 1 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null && fail "the game did not end"
  wait "$game_pid"
  local rc=$?
  game_pid=
  return $rc
}

shot() {
  sleep 0.6  # the highlight fade takes about 0.9 s; the shots wait for it to settle
  import -window root "$shots/$1.png" || fail "no screenshot $1"
}

# Number of pixels in which two screenshots differ.
differ() {
  compare -metric AE "$shots/$1.png" "$shots/$2.png" null: 2>&1 | cut -d' ' -f1
}

key() {
  xdotool key --delay 120 "$@"
  sleep 0.3
}

start_game
shot title
key Down Down
shot main_options
[[ $(differ title main_options) -gt 0 ]] || fail "Down did not move the highlight"
key Return
shot options
[[ $(differ main_options options) -gt 0 ]] || fail "Return did not open Options"
key Down Down Down Return
shot options_back
[[ $(differ options_back main_options) -eq 0 ]] ||
  fail "Back did not return to Main with Options highlighted"

# The best-profiles table covers the menu and leaves it exactly as it was.
key Up
shot main_best
xdotool keydown Return
sleep 0.5
xdotool keyup Return
sleep 0.5
shot best
[[ $(differ main_best best) -gt 1000 ]] || fail "the best-profiles table did not show"
xdotool keydown a
sleep 0.3
shot best_key_down
[[ $(differ best best_key_down) -eq 0 ]] || fail "a key press left the table"
xdotool keyup a
shot best_left
[[ $(differ main_best best_left) -eq 0 ]] || fail "the menu was not put back after the table"

# Escape released anywhere ends the game in order.
key Escape
wait_game || fail "Escape: exit code not 0"
tail -n 1 "$work/out" | grep -qx "Bye, bye!" || fail "Escape: no farewell"

# The pointer: move onto "Quit" (the last of the four Main entries) and tap it.
start_game
read -r width height < <(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
line=$(identify -format '%h' "$build/gfx/f_yellow.bmp")
quit_y=$((height - 100 + 3 * line + line / 2 - 2 * line))
xdotool mousemove --window "$wid" $((width / 2)) $((height - 100 - 2 * line + line / 2))
sleep 0.2
xdotool mousemove --window "$wid" $((width / 2)) "$quit_y"
shot main_pointer_quit
xdotool click 1
wait_game || fail "Quit: exit code not 0"
tail -n 1 "$work/out" | grep -qx "Bye, bye!" || fail "Quit: no farewell"
echo "menu window ok"
