#!/bin/sh
# Round trip through vmq-datafile and a column read, in a folder of its own.
set -eu
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf '[\214\136\216\256]M1,M2\r\n[N]speed:2=100,300\r\n[C]c:1=1,([STROKE]<100:10?20)\r\n' > "$dir/p.txt"
"$tool" encode "$dir/p.txt" "$dir/p.vmp"
test "$(wc -c < "$dir/p.vmp")" -eq 64
"$tool" decode "$dir/p.vmp" "$dir/back.txt"
cmp "$dir/p.txt" "$dir/back.txt"
test "$("$tool" column "$dir/p.vmp" M2)" = 1
test "$("$tool" read "$dir/p.vmp" M2 150)" = "0000  01 2C 14"
test "$("$tool" read "$dir/p.vmp" M2 50 --values | tr '\n' ' ')" = "300 10 "
if "$tool" column "$dir/p.vmp" M3 >/dev/null; then exit 1; fi
echo ok
