#!/usr/bin/env bash
# Start-up with many notes, side by side with Xpad (Debian's sticky-notes program). Every run
# gets a fresh virtual display with a window manager and a tray host, and a fresh profile
# holding the same notes (190 × 212 pixels, one line of text, the same places), and prints:
#   ms       the time from the start until the window manager has mapped every note window
#   uss      the program's private memory (USS, /proc/PID/smaps_rollup) once all are shown
#   own      the part of it the program wrote (Private_Dirty): the USS also holds the pages of
#            shared libraries that no other process has mapped at that moment, 20 to 40 MB that
#            come and go with whatever else runs (Xvfb's own USS drops by 36 MB once Xpad loads
#            the same GL libraries), so the sums below count written memory only
#   shm      the shared-memory images the program draws into for the X server (memfd and
#            SysV segments: shared by both, so neither side's USS counts them)
#   x+       the X server's growth (its Private_Dirty after minus before)
#   total    own + shm + x+
#   cpu      the program's and the X server's CPU time
# Xpad and Pinvora take turns at 50 and 200 notes, ROUNDS times (default 1), each followed by
# bare-qt: the same number of windows made the way a note is made and nothing else of the
# program (bench/bare_windows), the floor under what a Qt note window costs here; then Pinvora
# and bare-qt at 1,000 notes, and at 10,000 the time until the tray menu opens on a right click and until a
# SIGTERM sent one second after the start has ended the program.
# Usage: bench/startup_vs_xpad.sh [ROUNDS]
#   PINVORA_OLD=/path/to/pinvora adds another build's rows (the old path) beside the new ones.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-1}
NOTE_W=190
NOTE_H=212
SCREEN=1920x1080
LIMIT_S=120

needed=(xpad xvfb openbox trayer xdotool x11-utils sqlite3)
missing=()
for package in "${needed[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPINVORA_BUILD_TESTS=OFF \
  -DPINVORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target pinvora >/dev/null
pinvora="$build/src/pinvora"
bare_build="$root/build/bare-windows"
cmake -S "$root/bench/bare_windows" -B "$bare_build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$bare_build" >/dev/null
bare_windows="$bare_build/bare_windows"
old_pinvora=${PINVORA_OLD:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/pinvora-startup.XXXXXX")
helpers=()
program_pid=""
cleanup() {
  [ -z "$program_pid" ] || kill -9 "$program_pid" 2>/dev/null || true
  stop_session
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=scripts/virtual-display.sh
source "$root/scripts/virtual-display.sh"
start_session() {
  start_virtual_display "$SCREEN"
  helpers=("$xvfb_pid")
  openbox >/dev/null 2>&1 & helpers+=($!)
  trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
  helpers+=($!)
  for _ in $(seq 100); do
    # The pointer out of the way, over no note.
    xdotool search --class trayer >/dev/null 2>&1 && xdotool mousemove 0 1079 && return 0
    sleep 0.1
  done
  echo "startup_vs_xpad: the tray host did not start" >&2
  return 1
}
stop_session() {
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${helpers[@]}"; do wait "$pid" 2>/dev/null || true; done
  helpers=()
}

clock_ticks=$(getconf CLK_TCK)
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Ends the program with SIGTERM, as a session's end would; `ended` is how many milliseconds
# it took to go.
end_program() {
  local sent
  sent=$(now_ms)
  kill -TERM "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  ended=$(($(now_ms) - sent))
  program_pid=""
}
uss_kb() { awk '/^Private_(Clean|Dirty|Hugetlb):/ { s += $2 } END { print s + 0 }' "/proc/$1/smaps_rollup"; }
written_kb() { awk '/^Private_(Dirty|Hugetlb):/ { s += $2 } END { print s + 0 }' "/proc/$1/smaps_rollup"; }
cpu_ms() { awk -v tck="$clock_ticks" '{ print int(($14 + $15) * 1000 / tck) }' "/proc/$1/stat"; }
# Resident shared-memory images of process $1: its memfd and SysV mappings.
shm_kb() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / { image = ($6 ~ /^\/memfd:/ || $6 ~ /^\/SYSV/) }
       image && /^Rss:/ { s += $2 } END { print s + 0 }' "/proc/$1/smaps"
}
# How many note windows of class $1 are mapped and viewable: those NOTE_H high (Xpad widens a
# pad to fit its toolbar).
shown() {
  { xdotool search --onlyvisible --class "$1" getwindowgeometry %@ 2>/dev/null || true; } |
    grep -c "Geometry: [0-9]*x${NOTE_H}$" || true
}
# How many windows the window manager manages: one read of its client list. Polling with
# `shown` instead walks every window of the display, openbox's frames included, and at 1,000
# notes that walk kept the X server busy more than the program being measured.
managed() {
  { xprop -root -notype _NET_CLIENT_LIST 2>/dev/null || true; } |
    awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^0x/) n++ } END { print n + 0 }'
}
mb() { awk -v kb="$1" 'BEGIN { printf "%.1f", kb / 1024 }'; }

# The place of note $1 (0-based), the same for both programs, inside the screen.
note_x() { echo $((10 + ($1 * 37) % 1700)); }
note_y() { echo $((30 + ($1 * 23) % 840)); }

# --- Profiles ---------------------------------------------------------------------------------
# A profile is a folder with home/, config/ and runtime/.
new_profile() { mkdir -p "$1/home" "$1/config" "$1/runtime" && chmod 700 "$1/runtime"; }
run_in_profile() {  # run_in_profile PROFILE COMMAND... (in the background; sets program_pid)
  local profile=$1; shift
  HOME="$profile/home" XDG_CONFIG_HOME="$profile/config" XDG_RUNTIME_DIR="$profile/runtime" \
    "$@" >"$profile/output.txt" 2>&1 &
  program_pid=$!
}

# Pinvora makes its own database and settings at its first start; the notes are then written
# into that database, so the profile is what a user's would be.
make_pinvora_template() {
  local template="$work/pinvora-template" db
  new_profile "$template"
  start_session
  run_in_profile "$template" "$pinvora"
  db="$template/home/AppData/Local/Pinvora/notes.db"
  for _ in $(seq 300); do [ "$(shown pinvora)" -ge 1 ] && break; sleep 0.1; done
  end_program
  stop_session
  sqlite3 "$db" "DELETE FROM notes;"
}
make_pinvora_profile() {  # make_pinvora_profile FOLDER COUNT
  rm -rf "$1" && cp -a "$work/pinvora-template" "$1"
  sqlite3 "$1/home/AppData/Local/Pinvora/notes.db" "
    WITH RECURSIVE seq(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM seq WHERE i < $2 - 1)
    INSERT INTO notes (content, x, y, width, height)
    SELECT 'Заметка ' || i || ': купить молоко', 10 + (i * 37) % 1700, 30 + (i * 23) % 840,
           $NOTE_W, $NOTE_H FROM seq;"
}
# Xpad keeps each note in two plain files: info-NAME (size, place, colours, the content file's
# name) and content-NAME (the text).
make_xpad_profile() {  # make_xpad_profile FOLDER COUNT
  rm -rf "$1" && new_profile "$1"
  local pads="$1/config/xpad" index name
  mkdir -p "$pads"
  for ((index = 0; index < $2; index++)); do
    name=$(printf 'N%05d' "$index")
    printf 'Заметка %d: купить молоко\n' "$index" >"$pads/content-$name"
    printf 'width %d\nheight %d\nx %d\ny %d\nfollow_font 1\nfollow_color 1\nsticky 0\nhidden 0\nback rgb(255,244,168)\ntext rgb(34,34,34)\nfontname Sans 9\ncontent content-%s\n' \
      "$NOTE_W" "$NOTE_H" "$(note_x "$index")" "$(note_y "$index")" "$name" >"$pads/info-$name"
  done
}

# --- One measured start -----------------------------------------------------------------------
# measure NAME COUNT PROFILE COMMAND...: prints one row.
measure() {
  local name=$1 count=$2 profile=$3; shift 3
  start_session
  local x_before x_cpu_before start ready now n=0 settled others
  others=$(managed)
  x_before=$(written_kb "$xvfb_pid")
  x_cpu_before=$(cpu_ms "$xvfb_pid")
  start=$(now_ms)
  run_in_profile "$profile" "$@"
  while :; do
    n=$(($(managed) - others))
    now=$(now_ms)
    [ "$n" -ge "$count" ] && break
    if [ $((now - start)) -gt $((LIMIT_S * 1000)) ]; then break; fi
    sleep 0.02
  done
  ready=$((now - start))
  # Memory once the windows have painted.
  sleep 1
  settled=$(($(managed) - others))
  local uss own shm x_after cpu x_cpu
  uss=$(uss_kb "$program_pid")
  own=$(written_kb "$program_pid")
  shm=$(shm_kb "$program_pid")
  x_after=$(written_kb "$xvfb_pid")
  cpu=$(cpu_ms "$program_pid")
  x_cpu=$(($(cpu_ms "$xvfb_pid") - x_cpu_before))
  end_program
  stop_session
  local grown=$((x_after - x_before))
  local status=""
  [ "$n" -ge "$count" ] || status="  (only $n of $count after ${LIMIT_S} s)"
  printf '%-12s %6d %8d %8s %8s %8s %8s %9s %9d %9d  %s\n' "$name" "$count" "$ready" \
    "$(mb "$uss")" "$(mb "$own")" "$(mb "$shm")" "$(mb "$grown")" \
    "$(mb $((own + shm + grown)))" "$cpu" "$x_cpu" "${settled}${status}"
}

header() {
  printf '%-12s %6s %8s %8s %8s %8s %8s %9s %9s %9s  %s\n' program notes ms "uss MB" "own MB" \
    "shm MB" "x+ MB" "total MB" "cpu ms" "X cpu ms" "shown"
}

echo "Machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), $(. /etc/os-release && echo "$PRETTY_NAME"); screen $SCREEN, openbox, trayer, no compositor"
make_pinvora_template
new_profile "$work/bare"

header
for count in 50 200; do
  make_xpad_profile "$work/xpad-$count" "$count"
  make_pinvora_profile "$work/pinvora-$count" "$count"
  for ((round = 1; round <= rounds; round++)); do
    measure xpad "$count" "$work/xpad-$count" xpad
    measure pinvora "$count" "$work/pinvora-$count" "$pinvora"
    if [ -n "$old_pinvora" ]; then
      make_pinvora_profile "$work/pinvora-$count" "$count"
      measure pinvora-old "$count" "$work/pinvora-$count" "$old_pinvora"
    fi
    make_pinvora_profile "$work/pinvora-$count" "$count"
    measure bare-qt "$count" "$work/bare" "$bare_windows" "$count"
  done
done

echo
echo "Pinvora and bare-qt (target: 1,000 notes shown in <= 5 s with <= 1 GB in all)"
header
make_pinvora_profile "$work/pinvora-1000" 1000
measure pinvora 1000 "$work/pinvora-1000" "$pinvora"
measure bare-qt 1000 "$work/bare" "$bare_windows" 1000

echo
echo "Pinvora with 10,000 notes (target: tray and SIGTERM answered within 1 s of the start)"
make_pinvora_profile "$work/pinvora-10000" 10000
start_session
start=$(now_ms)
run_in_profile "$work/pinvora-10000" "$pinvora"
icon=""
until [ -n "$icon" ]; do
  icon=$({ xdotool search --onlyvisible --class pinvora getwindowgeometry %@ 2>/dev/null || true; } |
    awk '/^Window/ { id = $2 } /Geometry: 22x22/ { print id; exit }')
  [ $(($(now_ms) - start)) -lt $((LIMIT_S * 1000)) ] || break
  [ -n "$icon" ] || sleep 0.02
done
embedded=$(($(now_ms) - start))
xdotool mousemove --window "$icon" 11 11 click 3
# The menu: a window of the program that is neither a note nor the tray icon. It is a child of
# the root window, so the search stays there: a walk through every window (openbox's frames
# included) kept the X server so busy that the menu showed 600 ms later at 10,000 notes.
menu=""
until [ -n "$menu" ]; do
  menu=$({ xdotool search --maxdepth 1 --onlyvisible --class pinvora getwindowgeometry %@ \
    2>/dev/null || true; } |
    awk -v note="${NOTE_W}x${NOTE_H}" '/^Window/ { id = $2 }
      /Geometry:/ && $2 != note && $2 != "22x22" { print id; exit }')
  [ $(($(now_ms) - start)) -lt $((LIMIT_S * 1000)) ] || break
done
opened=$(($(now_ms) - start))
xdotool key Escape
echo "tray icon in the tray after $embedded ms; its menu open after $opened ms (right click at $embedded ms)"
end_program
stop_session

make_pinvora_profile "$work/pinvora-10000" 10000
start_session
run_in_profile "$work/pinvora-10000" "$pinvora"
sleep 1
windows=$(shown pinvora)
own=$(written_kb "$program_pid")
end_program
stop_session
echo "SIGTERM one second after the start ($windows windows shown, program $(mb "$own") MB): ended after $ended ms"

# All 10,000 opened (the newest 1,000 shown, the rest hidden): time until the program logs it,
# and the memory then.
make_pinvora_profile "$work/pinvora-10000" 10000
log="$work/pinvora-10000/home/AppData/Local/Pinvora/logs/pinvora.log"
: >"$log"
start_session
x_before=$(written_kb "$xvfb_pid")
start=$(now_ms)
run_in_profile "$work/pinvora-10000" "$pinvora"
until grep -q "Stored notes opened" "$log" 2>/dev/null; do
  [ $(($(now_ms) - start)) -lt $((LIMIT_S * 1000)) ] || break
  sleep 0.1
done
opened=$(($(now_ms) - start))
sleep 1
own=$(written_kb "$program_pid")
shm=$(shm_kb "$program_pid")
grown=$(($(written_kb "$xvfb_pid") - x_before))
windows=$(shown pinvora)
end_program
stop_session
echo "all 10,000 opened after $opened ms ($windows shown): program $(mb "$own") MB + shm $(mb "$shm") MB + X server $(mb "$grown") MB = $(mb $((own + shm + grown))) MB; SIGTERM then ended it after $ended ms"
