#!/usr/bin/env bash
# Window-manager check: starts the real program STARTS times (default 20)
# under a display of its own (Xvfb) with a real window manager (openbox),
# against the simulated controller, and drives it as an operator would with
# xdotool: Agree, Check communication, Enter on the message, Next. Fails
# unless the main window is mapped and managed by the window manager after
# every start. The first start also checks that the windows cannot be
# resized or maximised.
#
#   scripts/wm-check.sh [STARTS]
#
# VMQ_BUILD_DIR names a build folder that holds bin/vmq-data-writer and
# bin/vmq-sim (default build/ci). On a failure, a screenshot of the screen
# is kept in the work folder, whose name is printed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
starts=${1:-20}
bin=${VMQ_BUILD_DIR:-$root/build/ci}/bin
for tool in Xvfb openbox xdotool xprop xwininfo import; do
  command -v "$tool" >/dev/null || { echo "wm-check: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/vmq-wm-check-XXXXXX)
# A program file of its own name: its single-instance lock and its message
# box title belong to this check alone.
name=vmq-data-writer-wm$$
cp "$bin/vmq-data-writer" "$work/$name"
mkdir -p "$work/System/ports"
pids=()
keep=0  # the work folder stays when a start failed
cleanup() {
  # One at a time, newest first: openbox ends before the display it is on.
  for ((k = ${#pids[@]} - 1; k >= 0; k--)); do
    kill "${pids[k]}" 2>/dev/null || true
    wait "${pids[k]}" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  if [ "$keep" = 1 ]; then rm -f "$work/$name"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP PIPE

# ---- display, window manager, simulated controller ----
# Fails the check before the first start: $1 says what went wrong, $2 names
# the log that tells why.
broken() {
  keep=1
  echo "wm-check: $1 (work folder $work)" >&2
  if [ -s "$2" ]; then sed 's/^/  | /' "$2" >&2; fi
  exit 1
}
# Waits up to 10 s until [ $1 $2 ] holds, or until process $3 has ended.
# The clock is bash's own: on a busy machine, 200 sleeps of 50 ms take longer.
await() {
  local t0=${EPOCHREALTIME/[.,]/}
  until [ "$1" "$2" ] || ! kill -0 "$3" 2>/dev/null; do
    ((${EPOCHREALTIME/[.,]/} - t0 < 10000000)) || return 1
    sleep 0.05
  done
  [ "$1" "$2" ]
}
unset WAYLAND_DISPLAY
unset QT_QPA_PLATFORM  # the real window system: the test command's offscreen would hide every window
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
pids+=($xvfb)
# Xvfb writes its display number once it takes connections.
if ! await -s "$work/display" "$xvfb"; then
  kill -0 "$xvfb" 2>/dev/null || broken "Xvfb ended before it took connections" "$work/xvfb.log"
  broken "Xvfb did not take connections within 10 s" "$work/xvfb.log"
fi
export DISPLAY=:$(cat "$work/display")
# openbox runs its --startup command once it manages windows. Its
# _NET_SUPPORTING_WM_CHECK goes up before that, and a window mapped in between
# is never managed: it stays unmapped. openbox splits the command as a shell
# would, so the path goes in single quotes, each quote in it as '\''.
ready=$work/wm-ready
q=\'
openbox --sm-disable --startup "touch '${ready//$q/$q\\$q$q}'" >"$work/openbox.log" 2>&1 &
wm=$!
pids+=($wm)
if ! await -e "$ready" "$wm"; then
  kill -0 "$wm" 2>/dev/null || broken "openbox ended before it was ready" "$work/openbox.log"
  broken "openbox did not become ready within 10 s" "$work/openbox.log"
fi

"$bin/vmq-sim" --link "$work/System/ports/COM3" >"$work/sim.out" 2>&1 &
sim=$!
pids+=($sim)
# The simulated controller prints its terminal once it serves it through the
# link; what it prints on a failure goes to the same file.
if ! await -s "$work/sim.out" "$sim" || [ ! -L "$work/System/ports/COM3" ]; then
  broken "the simulated controller did not start within 10 s" "$work/sim.out"
fi

export LANG=C.UTF-8 LANGUAGE= LC_ALL= LC_MESSAGES=

# ---- helpers ----
# The id of the visible window titled exactly $1, waiting up to 20 s (a first
# start may build the font cache).
window() {
  local id
  for _ in $(seq 400); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}
# Clicks window $1 at (x, y): arithmetic of W and H, its width and height.
click() {
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=')"
  local W=$WIDTH H=$HEIGHT
  xdotool mousemove --window "$1" $(($2)) $(($3)) click 1
}
# True when window $1 is on screen and managed: mapped, WM_STATE Normal.
managed() {
  xwininfo -id "$1" | grep -q 'Map State: IsViewable' && xprop -id "$1" WM_STATE | grep -q 'window state: Normal'
}
# True when the window manager lets the operator neither resize nor maximise window $1.
fixed() {
  ! xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | grep -qE '_NET_WM_ACTION_(RESIZE|MAXIMIZE)'
}

# ---- one start (in a subshell: the program's id goes through a file) ----
run_once() {
  local first=$1 app terms comms box main
  rm -f "$work/System/CommunicationSetting.ini"
  "$work/$name" >"$work/app.log" 2>&1 &
  app=$!
  echo "$app" >"$work/app.pid"
  terms=$(window "Software Licence Agreement") || { echo "no terms dialog"; return 1; }
  [ "$first" = 0 ] || fixed "$terms" || { echo "the terms dialog can be resized or maximised"; return 1; }
  click "$terms" 'W / 2 - 52' 'H - 20' # Agree
  comms=$(window "Comms Setting") || { echo "no communication dialog"; return 1; }
  [ "$first" = 0 ] || fixed "$comms" || { echo "the communication dialog can be resized or maximised"; return 1; }
  click "$comms" 70 'H - 30' # Check communication
  box=$(window "$name") || { echo "no message after the check"; return 1; }
  [ "$first" = 0 ] || fixed "$box" || { echo "the message box can be resized or maximised"; return 1; }
  xdotool windowactivate --sync "$box" key Return
  sleep 0.2
  click "$comms" 'W - 50' 'H - 30' # Next
  main=$(window "VMQ Data Writer") || { echo "the main window never showed"; return 1; }
  for _ in $(seq 100); do managed "$main" && break; sleep 0.05; done
  managed "$main" || { echo "the main window is not managed by the window manager"; return 1; }
  [ "$first" = 0 ] || fixed "$main" || { echo "the main window can be resized or maximised"; return 1; }
  xdotool windowactivate --sync "$main" key Escape
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$app" 2>/dev/null; then echo "the program did not end on Escape"; return 1; fi
}

failed=0
for i in $(seq "$starts"); do
  if ! why=$(run_once $((i == 1))); then
    failed=$((failed + 1))
    keep=1
    import -window root "$work/failure-$i.png" 2>/dev/null || true
    echo "wm-check: start $i: $why (screenshot $work/failure-$i.png)" >&2
  fi
  # Whatever happened, this start ends before the next one.
  app=$(cat "$work/app.pid")
  kill "$app" 2>/dev/null || true
  for _ in $(seq 40); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
done

if [ "$failed" -ne 0 ]; then
  echo "wm-check: the main window failed to show in $failed of $starts starts (work folder $work)" >&2
  exit 1
fi
echo "wm-check: the main window showed in $starts of $starts starts"
