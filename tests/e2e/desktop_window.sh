#!/usr/bin/env bash
# The game on a 1920 x 1080 desktop: the command line, a window twice the picture's size
# by default, a factor asked for, full screen at the desktop's size with the picture in
# the middle, the pointer tapping entries through the scaling, and the stored setting
# left alone by the options. Screenshots are kept in <build>/e2e-shots/desktop_window.
set -uo pipefail
source "$2/tests/e2e/lib/xgame.bash"
e2e_init "$1" "$2" "$3" desktop_window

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

e2e_xvfb 1920x1080
e2e_config  # stored: a window, no fades

# The colour of one pixel of a screenshot, as ImageMagick names it.
colour_at() {
  convert "$shots/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-F]\{6\}'
}

# Taps "Quit" (the last of the four Main entries) through a picture at factor $1 whose
# corner is at ($2, $3) of the window: the pointer first rests on "Options", then moves.
# The shot before the tap is $4, taken of the window, or by $5 when given (full screen
# draws in a window of its own, so its shot is of the display).
line=$(identify -format '%h' "$build/gfx/f_yellow.bmp")
tap_quit() {
  local s=$1 ox=$2 oy=$3 shoot=${5:-e2e_shot}
  local options_y=$((480 - 100 - 2 * line + line / 2 + line))
  local quit_y=$((480 - 100 + 3 * line + line / 2 - 2 * line))
  xdotool mousemove --window "$wid" $((ox + 320 * s)) $((oy + options_y * s + s / 2))
  sleep 0.3
  xdotool mousemove --window "$wid" $((ox + 320 * s)) $((oy + quit_y * s + s / 2))
  sleep 0.6
  $shoot "$4"
  xdotool click 1
  e2e_expect_farewell "$4"
}

# By default the largest factor that leaves room on the desktop: 2 on 1080 lines.
e2e_start
[[ "$win_w x $win_h" == "1280 x 960" ]] || fail "default window is $win_w x $win_h, not 1280 x 960"
xprop -id "$wid" _NET_WM_ICON | grep -q "Icon (32 x 32)" || fail "no modern icon property"
tap_quit 2 0 0 desktop_window_x2
[[ $(conf_get fullscreen) == 0 ]] || fail "the window changed the stored setting"

e2e_start --scale 1
[[ "$win_w x $win_h" == "640 x 480" ]] || fail "--scale 1 gave $win_w x $win_h"
tap_quit 1 0 0 desktop_window_x1

# Full screen for this run: the desktop's own size, the picture at factor 2 in the middle
# with black borders; the stored window stays stored.
e2e_start --fullscreen
[[ "$win_w x $win_h" == "1920 x 1080" ]] || fail "full screen is $win_w x $win_h"
sleep 0.6
e2e_shot_display desktop_full
[[ $(colour_at desktop_full 10 540) == "#000000" ]] || fail "full screen: no border at the left"
[[ $(colour_at desktop_full 960 30) == "#000000" ]] || fail "full screen: no border at the top"
[[ $(colour_at desktop_full 960 540) != "#000000" ]] || fail "full screen: no picture in the middle"
tap_quit 2 320 60 desktop_full_quit e2e_shot_display
[[ $(conf_get fullscreen) == 0 ]] || fail "--fullscreen was stored"
echo "desktop window ok"
