# Runs of the real game ended by one SIGTERM, for the scripts that feed it hostile files.
# The caller sets $work (out, err and home go there); fail prints both streams.

fail() { echo "FAIL: $*"; echo "--- stdout"; cat "$work/out"; echo "--- stderr"; cat "$work/err"; exit 1; }

# Runs the game in its own home; one SIGTERM $2 seconds after its first console line
# (before it, the process may still be in the loader); the exit code in rc.
run_once() {
  local game=$1 delay=$2
  HOME=$work/home XDG_CONFIG_HOME=$work/home/.config "$game" >"$work/out" 2>"$work/err" &
  local pid=$!
  for _ in $(seq 1 300); do
    [[ -s "$work/out" ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
  done
  sleep "$delay"
  kill -TERM "$pid" 2>/dev/null
  for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; wait "$pid"; rc=hung; return; fi
  wait "$pid"
  rc=$?
}

expect_bye() {
  [[ $rc == 0 ]] || fail "$1: exit $rc"
  tail -n 1 "$work/out" | grep -qx "Bye, bye!" || fail "$1: no farewell"
}
