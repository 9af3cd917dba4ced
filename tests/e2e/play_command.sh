#!/usr/bin/env bash
# scripts/play as a new player runs it: it builds into a fresh folder and starts the
# game, which then quits the way a window manager asks it to. Afterwards every
# build/... path the README names must be there.
set -uo pipefail
source_dir=$2
work=$(mktemp -d)
trap 'kill -TERM "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
mkdir -p "$HOME"
build=$work/build

source "$2/tests/e2e/lib/term.bash"
fail() { echo "FAIL: $*"; echo "--- stdout"; tail -n 40 "$work/out"; echo "--- stderr"; tail -n 40 "$work/err"; exit 1; }

# The build comes first: up to nine minutes before the game starts.
term_at_menu 540 env PELLIX_BUILD="$build" PELLIX_JOBS="${PELLIX_JOBS:-4}" "$source_dir/scripts/play"
grep -q "^loading graphics sets" "$work/out" || fail "the game did not start"
[[ $rc -eq 0 ]] || fail "exit code $rc"
tail -n 1 "$work/out" | grep -qx "Bye, bye!" || fail "no farewell"

# The play build is configured without the tests: it must not look for them.
grep -q "GTest" "$build/CMakeCache.txt" && fail "the play build looked for GoogleTest"

paths=$(grep -o '\bbuild/[A-Za-z0-9._-]*' "$source_dir/README.md" | sort -u)
[[ -n "$paths" ]] || fail "the README names no build/ path"
for path in $paths; do
  # The benchmarks need Google Benchmark, a test package: as the README says, they are
  # built only where that is installed.
  if [[ $path == build/pellix-solve-bench || $path == build/pellix-bench ]] && grep -q "^benchmark_DIR:PATH=.*NOTFOUND" "$build/CMakeCache.txt"; then
    continue
  fi
  [[ -e "$work/$path" ]] || fail "README names $path, which scripts/play did not make"
done
echo "play ok: $(echo $paths)"
