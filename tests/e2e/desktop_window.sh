#!/usr/bin/env bash
# The game on a 1920 x 1080 desktop: the command line, a window twice the picture's size
# by default, a factor asked for, full screen at the desktop's size with the picture in
# the middle, the pointer tapping entries through the scaling, and the stored setting
# left alone by the options. Screenshots are kept in <build>/e2e-shots.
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

# The command line answers without a display.
out=$(env -u DISPLAY "$game" --version 2>"$work/err") || fail "--version: exit code not 0"
[[ "$out" == "Pellix 1.0" ]] || fail "--version printed '$out'"
env -u DISPLAY "$game" --help >"$work/out" 2>"$work/err" || fail "--help: exit code not 0"
grep -q "^Usage: pellix" "$work/out" && grep -q -- "--scale N" "$work/out" || fail "--help: no usage"
env -u DISPLAY "$game" --windowed --sclae 2 >"$work/out" 2>"$work/err"
[[ $? -eq 2 ]] || fail "an unknown option: exit code not 2"
[[ ! -s "$work/out" ]] && grep -qx "pellix: unknown option '--sclae'" "$work/err" ||
  fail "an unknown option: not its message"
env -u DISPLAY "$game" --scale 0 >"$work/out" 2>"$work/err"
[[ $? -eq 2 ]] || fail "--scale 0: exit code not 2"

Xvfb -displayfd 3 -noreset -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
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

# Stored: a window, no fades.
conf=$work/.config/korvex/pellix.conf
mkdir -p "$work/.config/korvex"
{
  printf 'Vandrel\0\0\0\0\0'
  for v in 0 0 1 6 1 1 0 0 1 273 274 276 275 284; do
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $((v >> 8 & 255)) 0 0)"
  done
} >"$conf"

stored_fullscreen() {
  od -An -tu4 -j36 -N4 "$conf" | tr -d ' '
}

start_game() {
  "$game" "$@" >"$work/out" 2>"$work/err" &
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
  read -r width height < <(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
}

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
  sleep 0.6
  import -window root "$shots/$1.png" || fail "no screenshot $1"
}

# The colour of one pixel of a screenshot, as ImageMagick names it.
colour_at() {
  convert "$shots/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-F]\{6\}'
}

# Taps "Quit" (the last of the four Main entries) through a picture at factor $1 whose
# corner is at ($2, $3) of the window: the pointer first rests on "Options", then moves.
line=$(identify -format '%h' "$build/gfx/f_yellow.bmp")
tap_quit() {
  local s=$1 ox=$2 oy=$3
  local options_y=$((480 - 100 - 2 * line + line / 2 + line))
  local quit_y=$((480 - 100 + 3 * line + line / 2 - 2 * line))
  xdotool mousemove --window "$wid" $((ox + 320 * s)) $((oy + options_y * s + s / 2))
  sleep 0.3
  xdotool mousemove --window "$wid" $((ox + 320 * s)) $((oy + quit_y * s + s / 2))
  shot "$4"
  xdotool click 1
  wait_game || fail "$4: exit code not 0"
  tail -n 1 "$work/out" | grep -qx "Bye, bye!" || fail "$4: no farewell"
}

# By default the largest factor that leaves room on the desktop: 2 on 1080 lines.
start_game
[[ "$width x $height" == "1280 x 960" ]] || fail "default window is $width x $height, not 1280 x 960"
xprop -id "$wid" _NET_WM_ICON | grep -q "Icon (32 x 32)" || fail "no modern icon property"
tap_quit 2 0 0 desktop_window_x2
[[ $(stored_fullscreen) == 0 ]] || fail "the window changed the stored setting"

start_game --scale 1
[[ "$width x $height" == "640 x 480" ]] || fail "--scale 1 gave $width x $height"
tap_quit 1 0 0 desktop_window_x1

# Full screen for this run: the desktop's own size, the picture at factor 2 in the middle
# with black borders; the stored window stays stored.
start_game --fullscreen
[[ "$width x $height" == "1920 x 1080" ]] || fail "full screen is $width x $height"
shot desktop_full
[[ $(colour_at desktop_full 10 540) == "#000000" ]] || fail "full screen: no border at the left"
[[ $(colour_at desktop_full 960 30) == "#000000" ]] || fail "full screen: no border at the top"
[[ $(colour_at desktop_full 960 540) != "#000000" ]] || fail "full screen: no picture in the middle"
tap_quit 2 320 60 desktop_full_quit
[[ $(stored_fullscreen) == 0 ]] || fail "--fullscreen was stored"
echo "desktop window ok"
