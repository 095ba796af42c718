#!/bin/bash
# qzl gdi: a reference case comes out as its expected image; bad scripts and arguments fail.
build=$1 source=$2
qzl=$build/qzl
data=$source/tests/data/raster-reference
out=$(mktemp -d) && trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

export QZSAVER_DISPLAY=headless # no display needed, and none is guessed

"$qzl" gdi "$data/cases/poly_selfintersect_pen.txt" -o "$out/a.ppm" || fail "qzl gdi exit $?"
cmp -s "$out/a.ppm" "$data/expected/poly_selfintersect_pen.ppm" || fail "image differs"

printf 'size 4 4\nellipse 1 2\n' >"$out/bad.txt"
"$qzl" gdi "$out/bad.txt" -o "$out/b.ppm" 2>"$out/err"
[ $? -eq 1 ] || fail "malformed script should exit 1"
grep -q "line 2: wrong number of fields" "$out/err" || fail "no line number: $(cat "$out/err")"
[ ! -e "$out/b.ppm" ] || fail "image written for a malformed script"

"$qzl" gdi "$out/bad.txt" 2>/dev/null
[ $? -eq 2 ] || fail "missing -o should exit 2"

# What is not a script file is refused at once, saying what it is: a FIFO would block, a
# device or a huge file would fill the memory.
mkfifo "$out/fifo"
head -c $((17 << 20)) /dev/zero >"$out/huge.txt"
for case in "$out/fifo:a FIFO, not a file" "/dev/zero:a device, not a file" \
    "$out:a directory, not a file" "$out/huge.txt:larger than 16 MiB"; do
    input=${case%%:*} said=${case#*:}
    status=0
    timeout 10 "$qzl" gdi "$input" -o "$out/c.ppm" 2>"$out/err" || status=$?
    [ $status -eq 1 ] || fail "$input: exit $status instead of 1"
    grep -qF "$said" "$out/err" || fail "$input: $(cat "$out/err")"
done
echo ok
