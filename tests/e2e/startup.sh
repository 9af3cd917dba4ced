#!/usr/bin/env bash
# Starts the real game headless in a fresh home folder, asks it to quit the way
# a window manager does, and checks the console and the configuration it leaves.
set -uo pipefail
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/.config
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

fail() { echo "FAIL: $*"; echo "--- stdout"; cat "$work/out"; echo "--- stderr"; cat "$work/err"; exit 1; }

"$game" >"$work/out" 2>"$work/err" &
pid=$!
# Wait until the start-up has reached the menu loop, then ask it to quit.
for _ in $(seq 1 200); do
  grep -q "loading configuration" "$work/out" 2>/dev/null && break
  sleep 0.1
done
sleep 1
kill -TERM "$pid"
wait "$pid"
rc=$?
[[ $rc -eq 0 ]] || fail "exit code $rc"

grep -qx "Config directory ~/.korvex not found. Creating it." "$work/err" || fail "no folder message"
grep -qx "loading configuration..." "$work/out" || fail "no loading line"
grep -qx "cfg file '$work/.config/korvex/pellix.conf' not found; using defaults" "$work/out" ||
  fail "no defaults line"
tail -n 1 "$work/out" | grep -qx "Bye, bye!" || fail "no farewell"
size=$(stat -c %s "$work/.config/korvex/pellix.conf") || fail "no configuration written"
[[ $size -eq 68 ]] || fail "configuration has $size bytes"

# A second run finds the folder and the file: neither message again.
"$game" >"$work/out" 2>"$work/err" &
pid=$!
sleep 2
kill -TERM "$pid"
wait "$pid" || fail "second run failed"
grep -q "not found" "$work/out" "$work/err" && fail "second run did not find its files"
echo "startup ok"
