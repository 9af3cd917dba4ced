#!/usr/bin/env bash
# The real game against hostile files: a quit during start-up, FIFOs and devices in the
# place of saved files and data files, a very long install folder, 100,000 profiles.
# Each run must end after one SIGTERM with "Bye, bye!" and exit code 0, within seconds.
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$2/tests/e2e/lib/install.bash"
source "$2/tests/e2e/lib/term.bash"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

game=$(pellix_install "$work/game" "$1" "$2" "$3")
mkdir -p "$work/home/.config/korvex"
conf=$work/home/.config/korvex/pellix.conf
prfs=$work/home/.config/korvex/pellix.prfs

# A quit at any moment of the start-up is kept: one SIGTERM ends the program normally.
for delay in 0 0.05 0.1 0.2; do
  rm -f "$conf" "$prfs"
  run_once "$game" "$delay"
  expect_bye "SIGTERM after ${delay}s"
  [[ -f $prfs && -f $conf ]] || fail "SIGTERM after ${delay}s: files not saved"
done

# Special files in the place of the saved files: the designed messages, nothing hangs.
for kind in fifo folder zero loop; do
  rm -rf "$conf" "$prfs" "$prfs.b"
  case $kind in
    fifo) mkfifo "$prfs" "$conf" ;;
    folder) mkdir "$prfs" ;;
    zero) ln -s /dev/zero "$prfs" ;;
    loop) ln -s "$prfs.b" "$prfs"; ln -s "$prfs" "$prfs.b" ;;
  esac
  run_once "$game" 1
  expect_bye "$kind profiles"
  grep -qx "WARNING: file $prfs does not exist; cannot read profiles" "$work/out" ||
    fail "$kind profiles: no message"
  grep -qx "saving profiles... WARNING: no write access to $prfs" "$work/out" ||
    fail "$kind profiles: no save warning"
done
rm -rf "$conf" "$prfs" "$prfs.b"

# A FIFO in the place of data files: the sound and an image of a graphics set.
rm "$work/game/gfx" "$work/game/sounds"
cp -r "$3/gfx" "$3/sounds" "$work/game/"
set_dir=$(find "$work/game/gfx" -mindepth 1 -maxdepth 1 -type d | sort | head -n 1)
image=$(find "$set_dir" -name '*.bmp' | sort | head -n 1)
rm "$image" "$work/game/sounds/stop.wav"
mkfifo "$image" "$work/game/sounds/stop.wav" "$work/game/levels/fifo"
: >"$work/game/sounds/score.wav"  # a zero-byte WAV
run_once "$game" 2
expect_bye "FIFOs in the data folders"
grep -q "chunk_load: couldn't load WAV '$work/game/sounds/stop.wav'" "$work/err" ||
  fail "FIFO sound not reported"
grep -q "ERR: ssur_load: file '$work/game/$(realpath --relative-to="$work/game" "$image")' not found" \
  "$work/err" || fail "FIFO image not reported"
grep -qx "fifo... WARNING: levelset not found..." "$work/out" || fail "FIFO level set not reported"

# An install folder of 259 characters (the longest the game takes): nothing is lost.
long=$work/$(printf 'd%.0s' $(seq 1 $((259 - ${#work} - 1))))
mkdir -p "$long"
cp -r "$work/game/." "$long/"
rm -f "$long/levels/fifo" "$long/sounds/stop.wav" "$long/sounds/score.wav" "$long/gfx/$(basename "$set_dir")/$(basename "$image")"
cp "$3/sounds/stop.wav" "$3/sounds/score.wav" "$long/sounds/"
cp "$3/gfx/$(basename "$set_dir")/$(basename "$image")" "$long/gfx/$(basename "$set_dir")/"
run_once "$long/pellix" 2
expect_bye "long install folder"
grep -q "not found" "$work/out" "$work/err" && fail "long install folder: files lost"

# 100,000 profiles: loaded and saved in a few seconds.
python3 - "$prfs" <<'PY'
import struct, sys
n = 100000
with open(sys.argv[1], "wb") as f:
    f.write(struct.pack("<i", n))
    for i in range(n):
        f.write(("P%d" % i).encode().ljust(12, b"\0") + struct.pack("<iifi", i, i, 0.0, 0))
PY
start=$(date +%s%N)
run_once "$game" 0
expect_bye "100,000 profiles"
ms=$(( ($(date +%s%N) - start) / 1000000 ))
grep -qx "loading profiles... ok" "$work/out" || fail "100,000 profiles not read"
echo "100,000 profiles: start-up, quit and save in ${ms} ms"
[[ $ms -lt 15000 ]] || fail "100,000 profiles took ${ms} ms"
echo "hostile ok"
