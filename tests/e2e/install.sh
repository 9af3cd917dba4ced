#!/usr/bin/env bash
# cmake --install into a fresh prefix lays out what a desktop expects, and the game
# started through bin/pellix finds its data in the prefix and runs.
set -uo pipefail
source_dir=$2 build=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

source "$2/tests/e2e/lib/term.bash"
fail() { echo "FAIL: $*"; for f in out err; do [[ -f "$work/$f" ]] && { echo "--- $f"; cat "$work/$f"; }; done; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install failed"; }

# The game and its data folders, together.
lib=$prefix/lib/pellix
[[ -x $lib/pellix && ! -L $lib/pellix ]] || fail "no program in lib/pellix"
levels=$(ls "$lib/levels" | wc -l)
[[ $levels -ge 1 ]] || fail "no level sets installed"
[[ $(ls "$lib/levels") == "$(ls "$build/levels")" ]] || fail "installed level sets differ from the built ones"
[[ -f $lib/gfx/tiny.sdlfnt && -f $lib/gfx/win_icon.bmp ]] || fail "shared images or fonts missing"
ls -d "$lib"/gfx/*/ >/dev/null 2>&1 || fail "no graphics sets installed"
[[ $(ls "$lib"/sounds/*.wav | wc -l) -eq 8 ]] || fail "not eight sounds installed"

# A relative link, so that the tree can be staged and moved.
[[ -L $prefix/bin/pellix ]] || fail "bin/pellix is not a link"
[[ $(readlink "$prefix/bin/pellix") == ../lib/pellix/pellix ]] || fail "bin/pellix points to $(readlink "$prefix/bin/pellix")"

# The desktop's places.
for size in 16 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/pellix.png
  [[ -f $icon ]] || fail "no $size pixel icon"
  if command -v identify >/dev/null; then
    [[ $(identify -format '%m %w %h %A' "$icon") =~ ^PNG\ $size\ $size\ (True|Blend)$ ]] ||
      fail "$size pixel icon reads as '$(identify -format '%m %w %h %A' "$icon")'"
  fi
done
desktop=$prefix/share/applications/pellix.desktop
metainfo=$prefix/share/metainfo/pellix.metainfo.xml
man=$prefix/share/man/man6/pellix.6
[[ -f $desktop && -f $metainfo && -f $man ]] || fail "desktop entry, metainfo or manual page missing"
grep -qx "Exec=pellix" "$desktop" && grep -qx "Icon=pellix" "$desktop" || fail "desktop entry names another program or icon"
grep -q "<launchable type=\"desktop-id\">pellix.desktop</launchable>" "$metainfo" || fail "metainfo launches another entry"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" >"$work/out" 2>&1 || fail "desktop entry does not validate"
fi
if command -v appstreamcli >/dev/null; then
  # The one finding left is the plain id: the project has no domain to name it by yet.
  appstreamcli validate --no-net --pedantic "$metainfo" >"$work/out" 2>&1
  grep -E '^[EWI]:' "$work/out" | grep -v 'cid-desktopapp-is-not-rdns' && fail "metainfo does not validate"
fi
if command -v groff >/dev/null; then
  LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$man" >"$work/out" 2>&1 || fail "manual page does not format"
  [[ -s $work/out ]] && fail "manual page has formatting warnings"
fi
for doc in README.md LICENSE; do
  cmp -s "$prefix/share/doc/pellix/$doc" "$source_dir/$doc" || fail "share/doc/pellix/$doc is not the source's"
done
grep -q "GNU GENERAL PUBLIC LICENSE" "$source_dir/LICENSE" && grep -q "Version 3" "$source_dir/LICENSE" ||
  fail "LICENSE is not the GPL 3"

# Staged for a package: the link is made inside DESTDIR, relative as before.
DESTDIR=$work/stage cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 || fail "staged install failed"
[[ $(readlink "$work/stage/usr/bin/pellix") == ../lib/pellix/pellix && -x $work/stage/usr/lib/pellix/pellix ]] ||
  fail "staged install has no working link"

# Started through the link, from another folder, in a fresh home.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
mkdir -p "$HOME"
cd "$HOME"
term_at_menu 30 env PATH="$prefix/bin:$PATH" pellix
[[ $rc -eq 0 ]] || fail "installed game: exit code $rc"
grep -qx "\.\.\.total of $levels" "$work/out" || fail "installed game did not find the installed level sets"
tail -n 1 "$work/out" | grep -qx "Bye, bye!" || fail "installed game: no farewell"
grep -q "ERR" "$work/err" && fail "installed game: error lines"
echo "install ok"
