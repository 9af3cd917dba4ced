# Shared steps of the end-to-end runs in a real window: a display of their own, a game
# folder and a fresh home, the configuration written before the start, the game started
# and its window found, keys, taps, screenshots and readers of the saved files.
#
#   source "$source_dir/tests/e2e/lib/xgame.bash"
#   e2e_init GAME SOURCE BUILD NAME [LEVEL-FILE...]   (no level files: the built sets)
#   e2e_xvfb; e2e_config; e2e_start; e2e_key Return; e2e_shot title; ...
#
# Globals set here: work, game, shots, conf, prfs, game_pid, wid, win_w, win_h.
source "$(dirname "${BASH_SOURCE[0]}")/install.bash"

e2e_init() {
  local binary=$1
  source_dir=$(cd "$2" && pwd)
  build=$(cd "$3" && pwd)
  local name=$4
  shift 4
  work=$(mktemp -d)
  if (($# == 0)); then
    game=$(pellix_install "$work/game" "$binary" "$source_dir" "$build")
  else
    mkdir -p "$work/game/levels"
    cp "$binary" "$work/game/pellix"
    ln -s "$build/gfx" "$work/game/gfx"
    ln -s "$build/sounds" "$work/game/sounds"
    cp "$@" "$work/game/levels/"
    game=$work/game/pellix
  fi
  shots=$build/e2e-shots/$name
  rm -rf "$shots"
  mkdir -p "$shots" "$work/run"
  export HOME=$work XDG_CONFIG_HOME=$work/.config
  export SDL_AUDIODRIVER=dummy
  unset SDL_VIDEODRIVER
  conf=$work/.config/korvex/pellix.conf
  prfs=$work/.config/korvex/pellix.prfs
  game_pid=
  xvfb_pid=
  wid=
  trap e2e_cleanup EXIT
}

# The game ends before its display does: SDL 2 under the compatibility library waits
# for the window to go in a loop that never ends once the X server has gone.
e2e_cleanup() {
  if [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null; then
    local state
    for _ in $(seq 1 50); do
      state=$(ps -o stat= -p "$game_pid" 2>/dev/null)
      [[ -z $state || $state == Z* ]] && break  # gone, or ended and not yet reaped
      sleep 0.1
    done
    kill -9 "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
  fi
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}

fail() {
  echo "FAIL: $*"
  [[ -n "${DISPLAY:-}" ]] && import -window root "$shots/failure.png" 2>/dev/null
  echo "--- stdout"; tail -n 30 "$work/out" 2>/dev/null
  echo "--- stderr"; tail -n 30 "$work/err" 2>/dev/null
  exit 1
}

# A display of our own: Xvfb picks a free number itself and writes it to us, so runs
# side by side never share one. -noreset keeps it up when a client (xdotool's first
# probe) disconnects; without it the game's own connection can land in the reset.
# The desktop is 800 x 600 unless a size is given (e2e_xvfb 1920x1080).
e2e_xvfb() {
  Xvfb -displayfd 3 -noreset -screen 0 "${1:-800x600}x24" -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
  done
  local display
  display=$(head -n 1 "$work/display")
  [[ -n "$display" ]] || fail "Xvfb did not start"
  export DISPLAY=":$display"
  for _ in $(seq 1 100); do
    xdotool getmouselocation >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "Xvfb did not start"
}

# The 68-byte configuration, field by field, in file order after the 12-byte name.
E2E_FIELDS=(profile_index levelset_index sound_on volume animations reserved fullscreen
  dim_effect difficulty key_up key_down key_left key_right key_undo)

# Offset of a field in the configuration file.
conf_offset() {
  local i
  for i in "${!E2E_FIELDS[@]}"; do
    [[ ${E2E_FIELDS[$i]} == "$1" ]] && { echo $((12 + 4 * i)); return; }
  done
  fail "no configuration field $1"
}

# Writes the configuration: windowed (a full-screen window under Xvfb has no name) and
# without fades, otherwise the defaults; FIELD=VALUE arguments change single fields.
e2e_config() {
  declare -A v=([profile_index]=0 [levelset_index]=0 [sound_on]=1 [volume]=6 [animations]=1
    [reserved]=1 [fullscreen]=0 [dim_effect]=0 [difficulty]=1 [key_up]=273 [key_down]=274
    [key_left]=276 [key_right]=275 [key_undo]=284)
  local kv
  for kv in "$@"; do v[${kv%%=*}]=${kv#*=}; done
  mkdir -p "$(dirname "$conf")"
  {
    printf 'Vandrel\0\0\0\0\0'
    local f n
    for f in "${E2E_FIELDS[@]}"; do
      n=${v[$f]}
      printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((n & 255)) $((n >> 8 & 255)) \
        $((n >> 16 & 255)) $((n >> 24 & 255)))"
    done
  } >"$conf"
}

# A field of the configuration file as the game left it.
conf_get() {
  od -An -t d4 -j "$(conf_offset "$1")" -N 4 "$conf" | tr -d ' '
}

# Starts the game in $work/run (where its screenshots go), finds its window by the
# caption, waits until the menu runs and gives the window the keyboard.
e2e_start() {
  (cd "$work/run" && exec "$game" "$@") >"$work/out" 2>"$work/err" &
  game_pid=$!
  wid=
  for _ in $(seq 1 300); do
    wid=$(xdotool search --name "^Pellix 1\.0$" 2>/dev/null | head -n 1)
    [[ -n "$wid" ]] && grep -q "loading graphics sets" "$work/out" 2>/dev/null && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended during start-up"
    sleep 0.1
  done
  [[ -n "$wid" ]] || fail "no window named 'Pellix 1.0'"
  sleep 1
  xdotool mousemove --window "$wid" 5 5
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  sleep 0.3
  e2e_geometry
}

# Starts the game when its configuration may ask for full screen: a full-screen window
# has no name under Xvfb, so without a named window the one with the keyboard serves,
# for keys only.
e2e_start_any() {
  (cd "$work/run" && exec "$game" "$@") >"$work/out" 2>"$work/err" &
  game_pid=$!
  wid=
  for _ in $(seq 1 300); do
    grep -q "loading graphics sets" "$work/out" 2>/dev/null && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended during start-up"
    sleep 0.1
  done
  for _ in $(seq 1 20); do
    wid=$(xdotool search --name "^Pellix 1\.0$" 2>/dev/null | head -n 1)
    [[ -n "$wid" ]] && break
    sleep 0.1
  done
  sleep 1
  if [[ -n "$wid" ]]; then
    xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  else
    wid=$(xdotool getwindowfocus)
  fi
  sleep 0.3
}

# The window's size now (the menu and the game set their own modes).
e2e_geometry() {
  read -r win_w win_h < <(xdotool getwindowgeometry "$wid" |
    sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
}

# Waits up to ten seconds for the game to end by itself; returns its exit code.
e2e_wait_exit() {
  for _ in $(seq 1 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null && fail "the game did not end"
  wait "$game_pid"
  local rc=$?
  game_pid=
  return $rc
}

# Ends a run as the player's last step did: exit code 0 and the farewell last.
e2e_expect_farewell() {
  e2e_wait_exit || fail "$1: exit code $?"
  tail -n 1 "$work/out" | grep -qx "Bye, bye!" || fail "$1: no farewell"
  grep -q "^ERR" "$work/err" && fail "$1: error lines"
  return 0
}

# Keys by their X names, pressed and released one after the other.
e2e_key() {
  xdotool key --delay 100 "$@"
  sleep 0.25
}

# A left tap (or another button) at a point of the window.
e2e_tap() {
  xdotool mousemove --window "$wid" "$1" "$2"
  sleep 0.1
  xdotool click "${3:-1}"
  sleep 0.15
}

e2e_point() {
  xdotool mousemove --window "$wid" "$1" "$2"
  sleep 0.15
}

# The game's window as a PNG in the shots folder, so that crops count from the window's
# corner wherever the library placed it; the whole display before there is a window, or
# when the window was replaced (a full-screen switch on some libraries).
e2e_shot() {
  [[ -n "$wid" ]] && import -window "$wid" "$shots/$1.png" 2>/dev/null && return 0
  e2e_shot_display "$1"
}

# The whole display as a PNG in the shots folder.
e2e_shot_display() {
  import -window root "$shots/$1.png" || fail "no screenshot $1"
}

# Number of pixels in which two screenshots differ, optionally inside a crop (WxH+X+Y)
# of the window.
e2e_differ() {
  local a=$shots/$1.png b=$shots/$2.png
  [[ -n "${3:-}" ]] && { a+="[$3]"; b+="[$3]"; }
  compare -metric AE "$a" "$b" null: 2>&1 | cut -d' ' -f1
}

# Fails unless two shots are the same (or differ) inside an optional crop.
e2e_same() {
  local n
  n=$(e2e_differ "$1" "$2" "${4:-}")
  [[ $n == 0 ]] || fail "$3 ($1 and $2 differ in $n pixels)"
}
e2e_changed() {
  local n
  n=$(e2e_differ "$1" "$2" "${4:-}")
  [[ $n =~ ^[0-9]+$ && $n -gt ${5:-100} ]] || fail "$3 ($1 and $2 differ in ${n:-no} pixels)"
}

# Fails unless the bright text inside two crops (of one shot or two) is the same: texts
# in different rows stand over different parts of the background.
#   e2e_same_text SHOT CROP SHOT CROP WHAT
e2e_same_text() {
  local a=$work/text_a.png b=$work/text_b.png n
  convert "$shots/$1.png[$2]" +repage -channel R -separate +channel -threshold 60% "$a"
  convert "$shots/$3.png[$4]" +repage -channel R -separate +channel -threshold 60% "$b"
  n=$(compare -metric AE "$a" "$b" null: 2>&1)
  [[ $n == 0 ]] || fail "$5 ($n pixels differ)"
}

# Waits up to five seconds for a file to appear.
e2e_wait_file() {
  for _ in $(seq 1 50); do
    [[ -s "$1" ]] && return 0
    sleep 0.1
  done
  fail "${2:-no file $1}"
}

# Takes shots until one matches a reference inside a crop, for up to N seconds.
e2e_wait_same() {
  local ref=$1 crop=$2 seconds=$3 what=$4 i
  for ((i = 0; i < seconds * 4; i++)); do
    e2e_shot waiting
    [[ $(e2e_differ "$ref" waiting "$crop") == 0 ]] && return 0
    sleep 0.15
  done
  fail "$what"
}

# Fails when a shot (or a crop of it) is one flat colour: an all-black screen.
e2e_not_flat() {
  local colours
  colours=$(convert "$shots/$1.png" ${3:+-crop "$3" +repage} -format '%k' info:)
  [[ $colours -gt 4 ]] || fail "$2 ($1 has $colours colours)"
}

# Fails unless a shot's crop is almost all black: the text-on-black question screens.
e2e_mostly_black() {
  local mean
  mean=$(convert "$shots/$1.png" -crop 640x480+0+0 +repage -colorspace gray -format '%[fx:int(mean*1000)]' info:)
  [[ $mean -lt 60 ]] || fail "$2 ($1 is not a text-on-black screen: mean $mean)"
  e2e_not_flat "$1" "$2 (no text)" 640x480+0+0
}

# The profiles file as lines: "profile NAME SOLVED SCORE SETS" and, after each, one
# "set NAME TOTAL PER_CHAPTER CHAPTERS OPEN SOLVED" line per set record, where OPEN and
# SOLVED are the flag bytes as strings of 0 and 1.
e2e_profiles() {
  local -a b
  read -r -a b < <(od -An -v -t u1 "${1:-$prfs}" | tr -s ' \n' ' ')
  local p=0
  i32() {
    local word=$((b[$1] | b[$1 + 1] << 8 | b[$1 + 2] << 16 | b[$1 + 3] << 24))
    ((word >= 2147483648)) && word=$((word - 4294967296))
    echo "$word"
  }
  text() {
    local s="" i
    for ((i = $1; i < $1 + $2 && b[i] != 0; i++)); do s+=$(printf "\\x$(printf %02x "${b[i]}")"); done
    echo "${s:-(empty)}"
  }
  flags() {
    local s="" i
    for ((i = $1; i < $1 + $2; i++)); do s+=${b[i]}; done
    echo "$s"
  }
  local count sets total per chapters k j
  count=$(i32 0)
  p=4
  for ((k = 0; k < count; k++)); do
    sets=$(i32 $((p + 24)))
    echo "profile $(text $p 12) $(i32 $((p + 12))) $(i32 $((p + 16))) $sets"
    p=$((p + 28))
    for ((j = 0; j < sets; j++)); do
      total=$(i32 $((p + 32)))
      per=$(i32 $((p + 36)))
      chapters=$(i32 $((p + 40)))
      echo "set $(text $p 32) $total $per $chapters $(flags $((p + 44)) "$chapters") $(flags $((p + 44 + chapters)) "$total")"
      p=$((p + 44 + chapters + total))
    done
  done
}

# Menus: the centre of entry I (from 0) of a menu of N lines, separators counted, in
# window pixels (the column is centred on the title image's height - 100).
menu_line=
menu_entry() {
  [[ -n "$menu_line" ]] || menu_line=$(identify -format '%h' "$build/gfx/f_yellow.bmp")
  local i=$1 n=$2
  echo $((win_w / 2)) $((win_h - 100 + i * menu_line + menu_line / 2 - menu_line * n / 2))
}

# Points at a menu entry and taps it, as a player with the stylus does.
menu_tap() {
  local x y
  read -r x y < <(menu_entry "$1" "$2")
  e2e_point "$x" $((y - 2))
  e2e_tap "$x" "$y" "${3:-1}"
  sleep 0.1
}

# Game screen: the middle of map cell (x, y) of a W x H map, in window pixels.
board_cell() {
  local x=$1 y=$2 w=$3 h=$4
  echo $(((640 - 32 * w - 200) / 2 + 32 * x + 16)) $(((480 - 32 * h) / 2 + 32 * y + 16))
}

# Map sizes of a level-set file, in file order: "chapter level map_w map_h".
level_sizes() {
  awk -F'[=;]' '
    /^<chapter>/ { c++; l = -1 }
    /^<level>/ { l++ }
    /^map_w=/ { w = $2 }
    /^map_h=/ { print c - 1, l, w, $2 }' "$1"
}

# Plays one level from a solution line's steps ("x,yD ..."), by taps or by keys: each
# step taps the marble, then taps beside it or presses an arrow key, and waits as long
# as the move rolls (0.15 pixels a millisecond, 32 pixels a cell) and a little more.
#   play_steps taps|keys SET-FILE CHAPTER LEVEL "STEPS"
play_steps() {
  local how=$1 set_file=$2 chapter=$3 level=$4 steps=$5
  [[ -x "${PELLIX_E2E_LEGS:-}" ]] || fail "no legs tool (PELLIX_E2E_LEGS)"
  local w h
  read -r w h < <(level_sizes "$set_file" | awk -v c="$chapter" -v l="$level" '$1 == c && $2 == l { print $3, $4 }')
  [[ -n "$w" ]] || fail "no level $level of chapter $chapter in $set_file"
  local -a rests
  # shellcheck disable=SC2086
  mapfile -t rests < <("$PELLIX_E2E_LEGS" "$set_file" "$chapter" "$level" $steps 2>"$work/legs.err" |
    awk '{ printf "%.2f\n", ($1 * 32 / 0.15 + $2 * 60 + 300) / 1000 }')
  local n=0 step xy dir x y px py k
  for step in $steps; do
    [[ -n "${rests[$n]:-}" ]] || fail "the legs tool cannot play step $step of level $chapter/$level: $(tail -n 1 "$work/legs.err")"
    xy=${step%[URDL]}
    dir=${step: -1}
    x=${xy%,*}
    y=${xy#*,}
    read -r px py < <(board_cell "$x" "$y" "$w" "$h")
    xdotool mousemove --window "$wid" "$px" "$py"
    sleep 0.08
    xdotool click 1
    sleep 0.08
    if [[ $how == keys ]]; then
      case $dir in U) k=Up ;; D) k=Down ;; L) k=Left ;; R) k=Right ;; esac
      xdotool key "$k"
    else
      case $dir in U) py=$((py - 20)) ;; D) py=$((py + 20)) ;; L) px=$((px - 20)) ;; R) px=$((px + 20)) ;; esac
      xdotool mousemove --window "$wid" "$px" "$py"
      sleep 0.08
      xdotool click 1
    fi
    sleep "${rests[$n]}"
    n=$((n + 1))
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended during a level"
  done
}

# After the last move: the solved burst and the results screen, each left with a key.
leave_results() {
  sleep 0.5
  e2e_key space
  sleep 1.7
  e2e_shot "$1"
  e2e_key space
  sleep 1
}

# Asks the window manager's way to close the window (WM_DELETE_WINDOW).
e2e_close_window() {
  [[ -x "${PELLIX_E2E_WMCLOSE:-}" ]] || fail "no window-close tool (PELLIX_E2E_WMCLOSE)"
  "$PELLIX_E2E_WMCLOSE" "$wid" || fail "the close request was not sent"
}
