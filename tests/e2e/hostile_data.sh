#!/usr/bin/env bash
# The real game against hostile data folders, in an install folder of 259 characters:
# level-set and graphics-set names of 255 bytes, with bytes that are not UTF-8, with
# spaces and shell characters; 10,000 level-set files; two of 50 MB; images SDL refuses.
# The game must start, report what it skips with its usual messages, end on one SIGTERM
# with "Bye, bye!" and take no more than a few seconds.
set -uo pipefail
export LC_ALL=C  # names are bytes here, not text
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$2/tests/e2e/lib/install.bash"
source "$2/tests/e2e/lib/term.bash"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
mkdir -p "$work/home"
cd "$work"  # where a name run as a command would leave its file

dir=$work/$(printf 'd%.0s' $(seq 1 $((259 - ${#work} - 1))))
game=$(pellix_install "$dir" "$1" "$2" "$3")
rm "$dir/gfx"
cp -r "$3/gfx" "$dir/gfx"
levels=$dir/levels
gfx=$dir/gfx
shipped=$(ls "$levels" | wc -l)
good_set=$(find "$gfx" -mindepth 1 -maxdepth 1 -type d | sort | head -n 1)

long_name=$(printf 'L%.0s' $(seq 1 255))
odd_name=$'odd\xff\xfe\x80name'
shell_name=$'-rf a b; $(touch pwned) `touch pwned` \'q\' "d" & | > * \\'
for name in "$long_name" "$odd_name" "$shell_name"; do
  cp "$2/tests/e2e/levels/trial" "$levels/$name"
  cp -r "$good_set" "$gfx/$name"
done

# 10,000 small sets: a good info block with one chapter that ends early.
python3 - "$levels" <<'PY'
import os, sys
body = b"<info>\nlevels=1;\nchapters=1;\nlimit=moves;\n</info>\n"
for i in range(10000):
    with open(os.path.join(sys.argv[1], "many%05d" % i), "wb") as f:
        f.write(body)
PY

# 50 MB: one token without an end after a good info block, and 50 MB of zero bytes.
{
  printf '<info>\nlevels=1;\nchapters=1;\nlimit=time;\n</info>\n<chapter>\nname='
  head -c 52428800 /dev/zero | tr '\0' 'n'
} >"$levels/huge-token"
truncate -s 50M "$levels/huge-sparse"

# A graphics set whose images SDL refuses, one fault each.
refused=$gfx/refused
cp -r "$good_set" "$refused"
python3 - "$refused" <<'PY'
import os, struct, sys
def bmp(w, h, bpp, data=b"", off=None, compression=0):
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bpp, compression, len(data), 0, 0, 0, 0)
    off = 54 if off is None else off
    return b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, off) + info + data
faults = {
    "wall.bmp": b"BM this is no bitmap",
    "floor.bmp": bmp(32, 32, 24, b"\x10" * 100),           # pixels cut short
    "arrow_r.bmp": bmp(30000, 30000, 24),                   # 2.7 GB promised, none there
    "arrow_l.bmp": bmp(4, -2147483647, 24, b"\x01" * 48),  # absurd height
    "arrow_u.bmp": bmp(4, 4, 7, b"\x01" * 64),              # no such depth
    "arrow_d.bmp": bmp(4, 4, 24, b"\x01" * 48, off=0x7FFFFFFF),
    "teleport0.bmp": bmp(0, 0, 24),
}
for name, data in faults.items():
    with open(os.path.join(sys.argv[1], name), "wb") as f:
        f.write(data)
PY

start=$(date +%s%N)
run_once "$game" 0
ms=$(( ($(date +%s%N) - start) / 1000000 ))
expect_bye "hostile data folders"
grep -q "AddressSanitizer\|runtime error" "$work/err" && fail "a sanitizer report"
[[ -e "$work/pwned" || -e "$dir/pwned" ]] && fail "a name was run as a command"

# Every level-set file is listed and tried; the odd ones load, the broken ones are
# reported on their own line, and the 10,000 count.
total=$((shipped + 3 + 10000 + 2))
grep -qx "\.\.\.total of $total" "$work/out" || fail "not $total level sets listed"
for name in "$long_name" "$odd_name" "$shell_name"; do
  grep -qxF -e "'$name'" "$work/out" || fail "level set '$name' not listed"
  grep -qxF -e "$name... ok" "$work/out" || fail "level set '$name' not loaded"
  grep -qxF -e "'$name'... " "$work/out" || fail "graphics set '$name' not listed"
done
[[ $(grep -c "^many[0-9]*\.\.\. ERROR: " "$work/out") == 10000 ]] ||
  fail "the 10,000 small sets are not each reported once"
grep -qx "huge-token\.\.\. ERROR: line 7: 'author' expected" "$work/out" ||
  fail "50 MB token not reported"
grep -qx "huge-sparse\.\.\. ERROR: line 1: '<info>' expected" "$work/out" ||
  fail "50 MB of zeros not reported"

# The refused images: each reported, the set listed without its "ok".
for image in wall floor arrow_r arrow_l arrow_u arrow_d teleport0; do
  grep -qxF -e "ERR: ssur_load: file '$refused/$image.bmp' not found or not enough memory" \
    "$work/err" || fail "$image.bmp of the refused set not reported"
done
grep -A1 -x "'refused'\.\.\. " "$work/out" | grep -qx ok && fail "the refused set counts as usable"

echo "hostile data folders: start-up, quit and save in ${ms} ms"
[[ $ms -lt 20000 ]] || fail "hostile data folders took ${ms} ms"
echo "hostile data ok"
