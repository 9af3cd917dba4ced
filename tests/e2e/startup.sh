#!/usr/bin/env bash
# Starts the real game headless in a fresh home folder, asks it to quit the way
# a window manager does, and checks the console and the files it leaves.
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$2/tests/e2e/lib/install.bash"
source "$2/tests/e2e/lib/term.bash"
game=$(pellix_install "$work/game" "$1" "$2" "$3")
export HOME=$work XDG_CONFIG_HOME=$work/.config
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
conf=$work/.config/korvex/pellix.conf
prfs=$work/.config/korvex/pellix.prfs

fail() { echo "FAIL: $*"; echo "--- stdout"; cat "$work/out"; echo "--- stderr"; cat "$work/err"; exit 1; }

# Starts the game, waits until the start-up has reached the menu loop, then sends SIGTERM.
run_and_term() { term_at_menu 30 "$game"; }

# Each pattern must match a later line of the file than the one before it.
in_order() {
  local file=$1 line=0 found
  shift
  for pattern in "$@"; do
    found=$(tail -n +"$((line + 1))" "$file" | grep -n -m1 -e "$pattern" | cut -d: -f1)
    [[ -n "$found" ]] || return 1
    line=$((line + found))
  done
}

run_and_term
[[ $rc -eq 0 ]] || fail "exit code $rc"

grep -qx "Config directory ~/.korvex not found. Creating it." "$work/err" || fail "no folder message"
grep -qx "cfg file '$conf' not found; using defaults" "$work/out" || fail "no defaults line"
in_order "$work/out" \
  "^video hardware capabilities:$" \
  "^loading configuration...$" \
  "^loading profiles... $" \
  "^WARNING: file $prfs does not exist; cannot read profiles$" \
  "^searching for level sets...$" \
  "^\.\.\.total of [1-9][0-9]*$" \
  "^loading levelsets...$" \
  "^loading graphics sets...$" \
  "^saving profiles... ok$" \
  "^Bye, bye!$" || fail "start-up and shutdown lines out of order"
tail -n 1 "$work/out" | grep -qx "Bye, bye!" || fail "farewell is not the last line"
grep -q "ERR" "$work/err" && fail "error lines at start-up"

size=$(stat -c %s "$conf") || fail "no configuration written"
[[ $size -eq 68 ]] || fail "configuration has $size bytes"
# One default profile "Vandrel" without level sets: 4 + 28 bytes.
size=$(stat -c %s "$prfs") || fail "no profiles written"
[[ $size -eq 32 ]] || fail "profiles file has $size bytes"
# The configuration is written before the profiles.
[[ $(stat -c %.9Y "$conf" | tr -d .) -le $(stat -c %.9Y "$prfs" | tr -d .) ]] ||
  fail "profiles written before the configuration"

# A second run finds the folder and both files: no message about them again.
run_and_term
[[ $rc -eq 0 ]] || fail "second run: exit code $rc"
grep -q "not found\|does not exist" "$work/out" "$work/err" && fail "second run did not find its files"
grep -qx "loading profiles... ok" "$work/out" || fail "second run did not read the profiles"

# Without an audio device: one open failure, then every sound reported in loading order
# (the eight shared ones, then the menu's click), and a normal silent run.
SDL_AUDIODRIVER=no-such-driver run_and_term
[[ $rc -eq 0 ]] || fail "no audio: exit code $rc"
[[ $(grep -c "^audio_open: can't open audio device: " "$work/err") -eq 1 ]] ||
  fail "no audio: not one open failure"
loads=$(sed -n "s/^sound_chunk_load: cannot load WAV '\(.*\)' as audio device isn't initated properly$/\1/p" \
  "$work/err" | tr '\n' ' ')
[[ "$loads" == "teleport.wav select.wav stop.wav click.wav explode.wav alarm.wav arrow.wav score.wav click.wav " ]] ||
  fail "no audio: sounds reported as '$loads'"
tail -n 1 "$work/out" | grep -qx "Bye, bye!" || fail "no audio: no farewell"

# A configuration naming a level set and a profile that are not there starts with the first.
printf 'Vandrel\0\0\0\0\0' >"$work/conf"
for v in 7 99 1 6 1 1 1 1 1 273 274 276 275 284; do
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $((v >> 8 & 255)) 0 0)" >>"$work/conf"
done
cp "$work/conf" "$conf"
run_and_term
[[ $rc -eq 0 ]] || fail "third run: exit code $rc"
fields=$(od -An -t d4 -j 12 -N 8 "$conf" | tr -s ' ')
[[ "$fields" == " 0 0" ]] || fail "profile and level-set index not reset: $fields"
echo "startup ok"
