#!/bin/sh
# vmq-datafile on bad inputs and outputs: each case must fail with its own
# message, and every output file must stay as it was.
#   datafile_errors.sh <vmq-datafile> <backup-fixture>
set -u
tool=$1
fixture=$2
dir=$(mktemp -d)
trap 'chmod -R u+rwx "$dir"; rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failures=0

# fails <case> <message pattern> <command>...: exit code 1 and the message on stderr.
fails() {
  name=$1 pattern=$2
  shift 2
  "$@" >out.txt 2>err.txt
  rc=$?
  if [ "$rc" -ne 1 ] || ! grep -q -- "$pattern" err.txt; then
    echo "FAIL $name: exit $rc, stderr: $(cat err.txt)"
    failures=$((failures + 1))
  fi
}

# same <case> <file> <content>: the file still holds exactly that.
same() {
  if [ "$(cat "$2" 2>/dev/null)" != "$3" ]; then
    echo "FAIL $1: $2 changed ($(wc -c < "$2" 2>/dev/null || echo no) bytes now)"
    failures=$((failures + 1))
  fi
}

check() {
  if ! eval "$2"; then
    echo "FAIL $1: $2"
    failures=$((failures + 1))
  fi
}

printf '[\214\136\216\256]M1,M2\r\n[N]speed:2=100,300\r\n[C]c:1=1,([STROKE]<100:10?20)\r\n' > p.txt
"$tool" encode p.txt p.vmp || exit 1
mkdir folder
echo old > out.vmp
echo old > ro.vmp && chmod 0444 ro.vmp

# Inputs that are not readable files: the output is not touched.
fails "encode: folder as input" "folder: is a folder" "$tool" encode folder out.vmp
same "encode: folder as input" out.vmp old
fails "encode: missing input" "missing.txt: No such file" "$tool" encode p.txt missing.txt out.vmp
same "encode: missing input" out.vmp old
fails "decode: folder as input" "folder: is a folder" "$tool" decode folder out.vmp
same "decode: folder as input" out.vmp old

# Outputs that must not be replaced.
fails "encode: read-only output" "ro.vmp: not written (the file is read-only)" "$tool" encode p.txt ro.vmp
same "encode: read-only output" ro.vmp old
check "encode: read-only output keeps its mode" '[ "$(stat -c %a ro.vmp)" = 444 ]'
fails "decode: read-only output" "ro.vmp: not written (the file is read-only)" "$tool" decode p.vmp ro.vmp
same "decode: read-only output" ro.vmp old
fails "encode: folder as output" "folder: not written (is a folder)" "$tool" encode p.txt folder
fails "encode: output in a missing folder" "no/out.vmp: not written" "$tool" encode p.txt no/out.vmp

# A link as output: followed, and the file it leads to replaced.
echo old > real.vmp && ln -s real.vmp link.vmp
"$tool" encode p.txt link.vmp || { echo "FAIL encode through a link"; failures=$((failures + 1)); }
check "encode through a link keeps the link" '[ -L link.vmp ]'
check "encode through a link writes its file" 'cmp -s real.vmp p.vmp'

# column and read on paths that are no readable file, and on a model not listed.
for command in column read; do
  fails "$command: missing file" "missing.vmp: No such file" "$tool" $command missing.vmp M1
  fails "$command: folder" "folder: is a folder" "$tool" $command folder M1
  fails "$command: model not listed" "model 'M3' is not listed" "$tool" $command p.vmp M3
  if [ "$(id -u)" -ne 0 ]; then
    cp p.vmp locked.vmp && chmod 000 locked.vmp
    fails "$command: unreadable file" "locked.vmp: Permission denied" "$tool" $command locked.vmp M1
  fi
done

# A file cut short: both forms of read fail alike.
head -c 16 p.vmp > cut.vmp
fails "read: cut file" "no data for the model" "$tool" read cut.vmp M2
fails "read --values: cut file" "no data for the model" "$tool" read cut.vmp M2 --values

# A header cut at the line limit is not searched past the cut: the cut falls
# right after "QAVT16RA" of an item "QAVT16RAXX".
printf '[\214\136\216\256]ABCD,' > long.txt
awk 'BEGIN { for (i = 0; i < 3276; i++) printf "QAVT16RAXX,"; printf "M2\r\n[N]s:1=1,2\r\n" }' >> long.txt
"$tool" encode long.txt long.vmp || exit 1
fails "column: cut header" "header line is longer than 32766" "$tool" column long.vmp QAVT16RA

# Backup commands.
"$tool" backup-values "$fixture" > values.txt || exit 1
fails "backup-write: folder as values" "folder: is a folder" "$tool" backup-write folder out.bkp
check "backup-write: folder as values writes nothing" '[ ! -e out.bkp ]'
echo old > ro.bkp && chmod 0444 ro.bkp
fails "backup-write: read-only target" "An earlier file of that name has been left unchanged" \
  "$tool" backup-write values.txt ro.bkp
same "backup-write: read-only target" ro.bkp old
fails "backup-write: new file in a missing folder" 'could not be written\.$' \
  "$tool" backup-write values.txt no/new.bkp
check "backup-write: a new file speaks of no earlier file" '! grep -q "earlier file" err.txt'
fails "backup-dump: folder" "folder: is a folder" "$tool" backup-dump folder
fails "backup-values: missing file" "missing.bkp: No such file" "$tool" backup-values missing.bkp

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo ok
