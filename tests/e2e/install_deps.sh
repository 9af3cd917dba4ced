#!/usr/bin/env bash
# scripts/install-deps with the package tools replaced by recorders: as root it
# runs apt-get itself, as a user it goes through sudo, and without sudo it prints
# the exact command and fails. Building and playing need only the build list; the
# test tools come with --test. Nothing is installed for real.
set -uo pipefail
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
script="$source_dir/scripts/install-deps"
bash_exe=$(command -v bash)
test_only="libgtest-dev libbenchmark-dev xvfb xauth xdotool imagemagick desktop-file-utils appstream clang"

fail() { echo "FAIL: $*"; cat "$work/log" "$work/out" 2>/dev/null; exit 1; }

# fake_tools DIR UID INSTALLED [with-sudo]: INSTALLED is "all", "none" or a list of
# the packages dpkg-query reports as installed.
fake_tools() {
  local dir=$1 uid=$2 installed=$3
  mkdir -p "$dir"
  cat >"$dir/dpkg-query" <<EOS
#!$bash_exe
pkg=\${!#}
if [[ "$installed" == all || " $installed " == *" \$pkg "* ]]; then
  printf 'install ok installed'
else
  printf 'unknown ok not-installed'
fi
EOS
  printf '#!%s\necho %s\n' "$bash_exe" "$uid" >"$dir/id"
  printf '#!%s\necho "apt-get $*" >>%s/log\n' "$bash_exe" "$work" >"$dir/apt-get"
  if [[ ${4:-} == with-sudo ]]; then
    printf '#!%s\necho "sudo $1 ${*:2}" >>%s/log\n' "$bash_exe" "$work" >"$dir/sudo"
  fi
  chmod +x "$dir"/*
}

run() {
  local path=$1
  shift
  : >"$work/log"
  PATH=$path "$bash_exe" "$script" "$@" >"$work/out" 2>&1
}

# The packages of the recorded install line.
installed_line() { sed -n 's/^.*apt-get install -y -q --no-install-recommends //p' "$work/log"; }

fake_tools "$work/root" 0 none
run "$work/root" || fail "root run failed"
grep -q '^apt-get update' "$work/log" || fail "root: no apt-get update"
[[ "$(installed_line)" == "g++ make cmake pkg-config libsdl1.2-dev libsdl-mixer1.2-dev libfreetype-dev fonts-dejavu-core" ]] ||
  fail "root: build list is '$(installed_line)'"

run "$work/root" --test || fail "root --test run failed"
for pkg in libsdl1.2-dev $test_only; do
  [[ " $(installed_line) " == *" $pkg "* ]] || fail "root --test: $pkg not installed"
done

# Build packages present: --test installs only the test tools.
fake_tools "$work/built" 0 "g++ make cmake pkg-config libsdl1.2-dev libsdl-mixer1.2-dev libfreetype-dev fonts-dejavu-core"
run "$work/built" || fail "build list present: failed"
[[ -s "$work/log" || -s "$work/out" ]] && fail "build list present: did something"
run "$work/built" --test || fail "build list present, --test: failed"
[[ "$(installed_line)" == "libgtest-dev libbenchmark-dev xvfb xauth xdotool imagemagick desktop-file-utils appstream groff-base clang libclang-rt-14-dev" ]] ||
  fail "build list present, --test: installed '$(installed_line)'"

fake_tools "$work/user" 1000 none with-sudo
run "$work/user" --test || fail "sudo run failed"
grep -q '^sudo apt-get update' "$work/log" || fail "user: update not through sudo"
grep -q 'apt-get install -y .*xvfb' "$work/log" || fail "user: install not through sudo"
grep -q '^apt-get' "$work/log" && fail "user: apt-get run without sudo"

fake_tools "$work/nosudo" 1000 none
run "$work/nosudo" && fail "no sudo: exit code 0"
[[ -s "$work/log" ]] && fail "no sudo: apt-get was run"
grep -qx '  apt-get install -y g++ make cmake pkg-config libsdl1.2-dev libsdl-mixer1.2-dev libfreetype-dev fonts-dejavu-core' \
  "$work/out" || fail "no sudo: no command line"

fake_tools "$work/done" 1000 all
for args in "" --test; do
  run "$work/done" $args || fail "all installed ($args): failed"
  [[ -s "$work/log" || -s "$work/out" ]] && fail "all installed ($args): did something"
done

run "$work/done" --tests
[[ $? -eq 2 ]] || fail "unknown option: exit code not 2"
grep -qx "usage: scripts/install-deps \[--test\]" "$work/out" || fail "unknown option: no usage line"
echo "install-deps ok"
