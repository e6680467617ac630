#!/bin/sh
# vmq-datafile refuses a backup file that is not whole, as the program does:
# exit code 1 and the program's message; a whole file, also one decoded and
# encoded again, still reads.
#   datafile_damaged_backups.sh <vmq-datafile> <backup-fixture>
set -u
tool=$1
fixture=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failures=0

"$tool" decode "$fixture" whole.txt || exit 1
size=$(wc -c < "$fixture")

# edited <name> <command>...: the decoded text through the command, scrambled again.
edited() {
  name=$1
  shift
  "$@" < whole.txt > "$name.txt" && "$tool" encode "$name.txt" "$name.bkp" || exit 1
}

# refused <file>: every reading command fails with the message, with and
# without a controller to check against.
refused() {
  for args in "backup-dump $1" "backup-values $1" "backup-dump $1 --controller 250"; do
    # shellcheck disable=SC2086
    "$tool" $args > out.txt 2> err.txt
    rc=$?
    if [ "$rc" -ne 1 ] || ! grep -q "^The file \"$1\" is not a complete backup file\.$" err.txt || [ -s out.txt ]; then
      echo "FAIL $args: exit $rc, stderr: $(cat err.txt)"
      failures=$((failures + 1))
    fi
  done
}

# Cut at byte offsets, and bytes after the last block.
for n in 0 16 4096 8192 12288 $((size - 16)) $((size - 1)); do
  head -c "$n" "$fixture" > "cut-$n.bkp"
  refused "cut-$n.bkp"
done
{ cat "$fixture"; printf 'abc'; } > tail-bytes.bkp
refused tail-bytes.bkp

# Lines missing, twice, out of order or of the wrong form.
edited before-stepdata sed '/^StepData/,$d'
edited param-line-removed sed '/^D0006,/d'
edited filler-removed sed '/^D0002,/{n;d}'
edited step-line-removed sed '/^5,0,/d'
edited last-step-line-removed sed '$d'
edited param-line-twice sed '/^D0006,/p'
edited step-line-twice sed '/^,7,/p'
edited params-swapped awk '/^D0006,/ { held = $0; next } { print } /^D0007,/ { print held }'
edited steps-swapped awk '/^3,0,/ { held = $0; getline; print; print held; next } { print }'
edited not-a-number sed 's/^\(D0006,Max speed=,\).*/\1abc\r/'
edited out-of-range sed 's/^\(D0000,Controller ID=,\).*/\1256\r/'
edited step-out-of-range sed '0,/^,1,/s/^\(,1,\).*/\165536\r/'
edited odd-line sed '/^D0006,/i odd line of another tool\r'
edited junk-after awk '{ print } END { printf "junk\r\n" }'
edited no-header sed '1d'
for f in before-stepdata param-line-removed filler-removed step-line-removed last-step-line-removed \
         param-line-twice step-line-twice params-swapped steps-swapped not-a-number out-of-range \
         step-out-of-range odd-line junk-after no-header; do
  if cmp -s "$f.txt" whole.txt; then
    echo "FAIL $f: the edit changed nothing"
    failures=$((failures + 1))
  fi
  refused "$f.bkp"
done

# Files that are no backup file at all.
: > empty.bkp
refused empty.bkp
echo "hello" > text.bkp
refused text.bkp

# A file that cannot be opened keeps its own message.
"$tool" backup-dump missing.bkp > /dev/null 2> err.txt && { echo "FAIL missing file read"; failures=$((failures + 1)); }

# A whole file reads, and so does the same text decoded and encoded again.
"$tool" backup-dump "$fixture" > a.txt || { echo "FAIL the fixture is refused"; failures=$((failures + 1)); }
"$tool" encode whole.txt again.bkp || exit 1
"$tool" backup-dump again.bkp > b.txt || { echo "FAIL a decoded and encoded file is refused"; failures=$((failures + 1)); }
cmp -s a.txt b.txt || { echo "FAIL a decoded and encoded file reads otherwise"; failures=$((failures + 1)); }

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo ok
