#!/usr/bin/env bash
# Builds the program and the controller simulator, starts the simulator on a
# pseudo-terminal linked as COM3 in the port map beside the program
# (System/ports/COM3), and runs the program against it. The simulator stops
# when the program ends.
#
# The build installs the demonstration referred data set (invented data) into
# System/Data beside the program. The simulator dumps its parameter area and
# step records to sim-dump.txt in the build folder when it ends, and on
# `kill -USR1 <pid>` meanwhile (format: tools/sim/README.md).
#
# The simulator answers at ID 1 and 38400 bit/s, the settings a first start
# selects. Its options may follow, e.g.:
#   scripts/run-sim.sh --id 2 --baud 9600        (find it with "Auto")
#   scripts/run-sim.sh --sv 300 --apl 10099      (a backup-only controller)
# VMQ_BUILD_DIR chooses the build folder (default build/run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${VMQ_BUILD_DIR:-$root/build/run}
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4

cmake -S "$root" -B "$out" -G Ninja >/dev/null
cmake --build "$out" -j "$jobs" --target vmq-data-writer vmq-sim vmq_sample_data

bin=$out/bin
ports=$bin/System/ports
mkdir -p "$ports"

pathfile=$(mktemp)
"$bin/vmq-sim" --link "$ports/COM3" --dump "$out/sim-dump.txt" "$@" >"$pathfile" &
sim=$!
stop_sim() {
  kill "$sim" 2>/dev/null || true
  wait "$sim" 2>/dev/null || true
  rm -f "$pathfile"
}
trap stop_sim EXIT

# The simulator prints its pseudo-terminal once the link is in place.
for _ in $(seq 100); do
  [ -s "$pathfile" ] && break
  kill -0 "$sim" 2>/dev/null || { echo "run-sim: the simulator did not start" >&2; exit 1; }
  sleep 0.05
done
echo "run-sim: simulated controller on $(cat "$pathfile") as COM3 (pid $sim, dump $out/sim-dump.txt)"

"$bin/vmq-data-writer"
