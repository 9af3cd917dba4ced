#!/usr/bin/env bash
# Without a display the game says so and ends: it never falls back to SDL's text-terminal
# drivers. A video driver asked for by name (as every other test does) still starts.
set -uo pipefail
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config SDL_AUDIODRIVER=dummy
mkdir -p "$HOME"

source "$2/tests/e2e/lib/term.bash"
fail() { echo "FAIL: $*"; echo "--- stdout"; cat -v "$work/out"; echo "--- stderr"; cat "$work/err"; exit 1; }

# run_without_display EXPECTED_REASON [VAR=VALUE...]: the display variables and the
# driver choice are dropped first, then the given ones set.
run_without_display() {
  local reason=$1
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" \
    timeout 30 "$game" >"$work/out" 2>"$work/err"
  local rc=$?
  [[ $rc -eq 1 ]] || fail "$*: exit code $rc"
  # The last line is ours; a library may have complained before it (SDL 2's Wayland
  # backend does, under the compatibility library).
  [[ "$(tail -n 1 "$work/err")" == "ERR: sdl_init: no display ($reason)" ]] || fail "$*: not the no-display line"
}

unset_reason="neither DISPLAY nor WAYLAND_DISPLAY is set"
run_without_display "$unset_reason"
[[ -s "$work/out" ]] && fail "no display: something was drawn or printed on standard output"
[[ -e "$HOME/.config" ]] && fail "no display: the configuration folder was made"
run_without_display "$unset_reason" DISPLAY= WAYLAND_DISPLAY=
run_without_display "$unset_reason" SDL_VIDEODRIVER=

# A display that names no server: SDL finds no real driver and would take the terminal.
dead=:31999
if [[ ! -e /tmp/.X11-unix/X${dead#:} ]]; then
  run_without_display "cannot open display '$dead'" DISPLAY=$dead
fi

# Asking for a driver by name is the player's choice, display or not.
term_at_menu 30 env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy "$game"
[[ $rc -eq 0 ]] || fail "dummy driver: exit code $rc"
tail -n 1 "$work/out" | grep -qx "Bye, bye!" || fail "dummy driver: no farewell"
echo "no-display ok"
