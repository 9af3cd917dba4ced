# Runs of the real game ended by one SIGTERM. The caller sets $work (out, err and home go
# there); fail prints both streams, and a script may define its own after sourcing this.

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

# Runs a command that starts the game (its streams in $work/out and $work/err), waits up
# to $1 seconds for the start-up to reach the menu loop, then sends one SIGTERM a second
# later (a quit asked for while loading is dropped with the start-up's other events);
# the exit code in rc, "hung" when the game does not end.
term_at_menu() {
  local seconds=$1
  shift
  "$@" >"$work/out" 2>"$work/err" &
  local pid=$!
  for ((i = 0; i < seconds * 10; i++)); do
    grep -q "^loading graphics sets" "$work/out" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep 1
  kill -TERM "$pid" 2>/dev/null
  for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; wait "$pid"; rc=hung; return; fi
  wait "$pid"
  rc=$?
}
