#!/usr/bin/env bash
# scripts/install-deps with the package tools replaced by recorders: as root it
# runs apt-get itself, as a user it goes through sudo, and without sudo it prints
# the exact command and fails. Nothing is installed for real.
set -uo pipefail
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
script="$source_dir/scripts/install-deps"
bash_exe=$(command -v bash)

fail() { echo "FAIL: $*"; cat "$work/log" "$work/out" 2>/dev/null; exit 1; }

# fake_tools DIR UID INSTALLED [with-sudo]
fake_tools() {
  local dir=$1 uid=$2 installed=$3
  mkdir -p "$dir"
  cat >"$dir/dpkg-query" <<EOS
#!$bash_exe
[[ "$installed" == yes ]] && printf 'install ok installed' || printf 'unknown ok not-installed'
EOS
  printf '#!%s\necho %s\n' "$bash_exe" "$uid" >"$dir/id"
  printf '#!%s\necho "apt-get $*" >>%s/log\n' "$bash_exe" "$work" >"$dir/apt-get"
  if [[ ${4:-} == with-sudo ]]; then
    printf '#!%s\necho "sudo $1 ${*:2}" >>%s/log\n' "$bash_exe" "$work" >"$dir/sudo"
  fi
  chmod +x "$dir"/*
}

run() { : >"$work/log"; PATH=$1 "$bash_exe" "$script" >"$work/out" 2>&1; }

fake_tools "$work/root" 0 no
run "$work/root" || fail "root run failed"
grep -q '^apt-get update' "$work/log" || fail "root: no apt-get update"
grep -q '^apt-get install -y .*libsdl1.2-dev .*libsdl-mixer1.2-dev' "$work/log" || fail "root: no install"

fake_tools "$work/user" 1000 no with-sudo
run "$work/user" || fail "sudo run failed"
grep -q '^sudo apt-get update' "$work/log" || fail "user: update not through sudo"
grep -q 'apt-get install -y .*xvfb' "$work/log" || fail "user: install not through sudo"
grep -q '^apt-get' "$work/log" && fail "user: apt-get run without sudo"

fake_tools "$work/nosudo" 1000 no
run "$work/nosudo" && fail "no sudo: exit code 0"
[[ -s "$work/log" ]] && fail "no sudo: apt-get was run"
grep -q '^  apt-get install -y g++ make cmake pkg-config libsdl1.2-dev' "$work/out" || fail "no sudo: no command line"

fake_tools "$work/done" 1000 yes
run "$work/done" || fail "all installed: failed"
[[ -s "$work/log" || -s "$work/out" ]] && fail "all installed: did something"
echo "install-deps ok"
