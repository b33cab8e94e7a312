#!/usr/bin/env bash
# Start-up with many notes, side by side with Xpad (Debian's sticky-notes program). Every run
# gets a fresh virtual display with a tray host, with or without a window manager, and a fresh
# profile holding the same notes (190 × 212 pixels, one line of text, the same places), and
# prints:
#   first    the time from the start until the first note window is viewable on the screen
#   shown    the time until every note window is (a window counts as a note by its class, its
#            size and its map state, read by bench/window_census: never the tray host, the tray
#            icon or a message balloon); each row names the first and the last window it saw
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
# At 50 and 200 notes Xpad, Pinvora and bare-qt (bench/bare_windows: as many windows made the
# way a note is made and nothing else, the floor under what a Qt note window costs here), at
# 1,000 Pinvora and bare-qt: each once as a warm-up, then ROUNDS rounds (default 3), each in an
# order rotated by one. Then the medians with their ranges, and the ratios of each round against
# their goals. Then the same at 50 and 200 notes on a display without a window manager. With
# 50 notes open and the start through, a minute of idling: how often the interface thread woke
# and the CPU time it took. At 10,000 notes: the time until the tray menu is open on a right
# click on the tray icon, until a SIGTERM sent one second after the start has ended the
# program, and until all notes are opened. Every wait has a time limit; a program that
# outlives SIGTERM by STOP_LIMIT_S gets SIGKILL, as one that deadlocks on SIGTERM would.
# Usage: bench/startup_vs_xpad.sh [ROUNDS]
#   PINVORA_OLD=/path/to/pinvora adds another build's rows (pinvora-old) beside the new ones.
set -euo pipefail
# shellcheck source=scripts/lib/desktop.sh
source "$(dirname "$0")/../scripts/lib/desktop.sh"
rounds=${1:-3}
NOTE_W=190
NOTE_H=212
SCREEN=1920x1080
LIMIT_S=120
STOP_LIMIT_S=10
# Goals, as ratios within one run.
GOAL_VS_BARE=1.15
GOAL_FIRST_VS_XPAD=0.35
GOAL_MEMORY_VS_XPAD=0.6
GOAL_MENU_MS=500
# Idle for a minute with 50 notes: a few wake-ups of the interface thread, no measurable CPU
# (the kernel counts CPU time in ticks of 10 ms).
IDLE_S=60
GOAL_IDLE_WAKEUPS=5
GOAL_IDLE_CPU_MS=10

needed=(xpad xvfb openbox trayer xdotool x11-utils sqlite3 libxcb1-dev pkg-config)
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

build_release pinvora >/dev/null
pinvora="$release_build/src/pinvora"
# The small programs beside the benchmark, each built on its own: build_tool NAME prints its path.
build_tool() {
  cmake -S "$top/bench/$1" -B "$top/build/$1" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$top/build/$1" >/dev/null
  echo "$top/build/$1/$1"
}
bare_windows=$(build_tool bare_windows)
window_census=$(build_tool window_census)
old_pinvora=${PINVORA_OLD:-}

begin startup
# openbox or none; each desktop's rows go into a file of their own.
desktop=openbox
results="$work/results-$desktop.txt"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# A process that has ended but is not yet reaped is a zombie: not alive.
alive() {
  local state=""
  { read -r _ _ state _ <"/proc/$1/stat"; } 2>/dev/null || return 1
  [ "$state" != Z ]
}
# stop PID: SIGTERM, as a session's end would, and SIGKILL after STOP_LIMIT_S; sets `ended`
# (milliseconds until it had gone) and `killed` (a note when it needed SIGKILL).
stop() {
  local pid=$1 sent
  sent=$(now_ms)
  killed=""
  kill -TERM "$pid" 2>/dev/null || true
  while alive "$pid"; do
    if [ $(($(now_ms) - sent)) -ge $((STOP_LIMIT_S * 1000)) ]; then
      kill -KILL "$pid" 2>/dev/null || true
      killed=" (SIGKILL after ${STOP_LIMIT_S} s)"
      break
    fi
    sleep 0.01
  done
  wait "$pid" 2>/dev/null || true
  ended=$(($(now_ms) - sent))
}
# Ends the measured program; `program_ended` and `program_killed` outlive the session's stop.
end_program() {
  stop "$program_pid"
  program_ended=$ended
  program_killed=$killed
  program_pid=""
}

window_manager_ready() { xprop -root _NET_CLIENT_LIST | grep -q 0x; }
desktop_ready() {
  if [ "$desktop" = openbox ]; then
    start_desktop "$SCREEN"
    wait_for 10 window_manager_ready
  else
    start_display "$SCREEN"
    start_tray_host && unset QT_QPA_PLATFORM
  fi
}
# Once in a long run openbox did not come up within 10 s: a second desktop is tried before the
# run gives up.
start_session() {
  local attempt
  for attempt in 1 2 3; do
    desktop_ready && break
    echo "(the desktop did not come up, attempt $attempt:" \
      "$(tail -n 2 "$work/helpers.err" 2>/dev/null))" >&2
    end_helpers
    [ "$attempt" -lt 3 ] || fail "the desktop ($desktop, trayer) did not start"
  done
  # The pointer out of the way, over no note.
  xdotool mousemove 0 1079
}
stop_session() { end_helpers; }

census() { "$window_census" "$@"; }
# The class of each program's windows.
class_of() {
  case $1 in
    xpad) echo xpad ;;
    pinvora*) echo pinvora ;;
    bare-qt) echo bare_windows ;;
  esac
}
shown_now() { census count "$(class_of "$1")" "$NOTE_W" "$NOTE_H"; }

clock_ticks=$(getconf CLK_TCK)
uss_kb() { awk '/^Private_(Clean|Dirty|Hugetlb):/ { s += $2 } END { print s + 0 }' "/proc/$1/smaps_rollup"; }
written_kb() { awk '/^Private_(Dirty|Hugetlb):/ { s += $2 } END { print s + 0 }' "/proc/$1/smaps_rollup"; }
cpu_ms() { awk -v tck="$clock_ticks" '{ print int(($14 + $15) * 1000 / tck) }' "/proc/$1/stat"; }
# Resident shared-memory images of process $1: its memfd and SysV mappings.
shm_kb() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / { image = ($6 ~ /^\/memfd:/ || $6 ~ /^\/SYSV/) }
       image && /^Rss:/ { s += $2 } END { print s + 0 }' "/proc/$1/smaps"
}
mb() { awk -v kb="$1" 'BEGIN { printf "%.1f", kb / 1024 }'; }

# The place of note $1 (0-based), the same for both programs, inside the screen.
note_x() { echo $((10 + ($1 * 37) % 1700)); }
note_y() { echo $((30 + ($1 * 23) % 840)); }

# --- Profiles ---------------------------------------------------------------------------------
# A profile is a folder holding a private home (scripts/lib/common.sh).
new_profile() { rm -rf "$1" && mkdir -p "$1"; }
run_in_profile() {  # run_in_profile PROFILE COMMAND... (in the background; sets program_pid)
  local profile=$1; shift
  (private_home "$profile" && exec "$@") >"$profile/output.txt" 2>&1 &
  program_pid=$!
}

# Pinvora makes its own database and settings at its first start; the notes are then written
# into that database, so the profile is what a user's would be. The first start shows a welcome
# note of its own size; a second after the tray icon it has written all it writes.
make_pinvora_template() {
  local template="$work/pinvora-template"
  new_profile "$template"
  start_session
  run_in_profile "$template" "$pinvora"
  census tray-icon pinvora trayer "$(now_ms)" $((LIMIT_S * 1000)) >/dev/null || true
  sleep 1
  end_program
  stop_session
  sqlite3 "$template/home/AppData/Local/Pinvora/notes.db" "DELETE FROM notes;"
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
  new_profile "$1"
  local pads="$1/config/xpad" index name
  mkdir -p "$pads"
  for ((index = 0; index < $2; index++)); do
    name=$(printf 'N%05d' "$index")
    printf 'Заметка %d: купить молоко\n' "$index" >"$pads/content-$name"
    printf 'width %d\nheight %d\nx %d\ny %d\nfollow_font 1\nfollow_color 1\nsticky 0\nhidden 0\nback rgb(255,244,168)\ntext rgb(34,34,34)\nfontname Sans 9\ncontent content-%s\n' \
      "$NOTE_W" "$NOTE_H" "$(note_x "$index")" "$(note_y "$index")" "$name" >"$pads/info-$name"
  done
}
# prepare PROGRAM COUNT: a fresh profile in `profile` (a run may change it) and the command
# line in `launch`.
prepare() {
  profile="$work/$1-$2"
  case $1 in
    xpad) make_xpad_profile "$profile" "$2"; launch=(xpad) ;;
    pinvora) make_pinvora_profile "$profile" "$2"; launch=("$pinvora") ;;
    pinvora-old) make_pinvora_profile "$profile" "$2"; launch=("$old_pinvora") ;;
    bare-qt) new_profile "$profile"; launch=("$bare_windows" "$2") ;;
  esac
}

# --- One measured start -----------------------------------------------------------------------
# The fields of a line of $results, for awk.
F_FIRST=4 F_SHOWN=5 F_OWN=7 F_SHM=8 F_GROWN=9 F_TOTAL=10 F_CPU=11 F_XCPU=12

# measure PROGRAM COUNT ROUND: prints one row; a round other than "warm-up" goes into $results.
measure() {
  local name=$1 count=$2 round=$3 profile launch
  prepare "$name" "$count"
  start_session
  local x_before x_cpu_before start report
  x_before=$(written_kb "$xvfb_pid")
  x_cpu_before=$(cpu_ms "$xvfb_pid")
  start=$(now_ms)
  run_in_profile "$profile" "${launch[@]}"
  report=$(census notes "$(class_of "$name")" "$NOTE_W" "$NOTE_H" "$count" "$start" \
    $((LIMIT_S * 1000))) || true
  # A run that times out counts the limit as its time and says so.
  local first=0 first_window="none" shown=$((LIMIT_S * 1000)) last_window="none" status=""
  local kind ms rest
  while read -r kind ms rest; do
    case $kind in
      first) first=$ms first_window=$rest ;;
      all) shown=$ms last_window=${rest#* } ;;
      timeout) status="  ONLY $rest OF $count AFTER ${LIMIT_S} s" ;;
    esac
  done <<<"$report"
  # Memory once the windows have painted.
  sleep 1
  local settled uss own shm grown cpu x_cpu
  settled=$(shown_now "$name")
  uss=$(uss_kb "$program_pid")
  own=$(written_kb "$program_pid")
  shm=$(shm_kb "$program_pid")
  grown=$(($(written_kb "$xvfb_pid") - x_before))
  cpu=$(cpu_ms "$program_pid")
  x_cpu=$(($(cpu_ms "$xvfb_pid") - x_cpu_before))
  end_program
  stop_session
  printf '%-12s %6d %8s %7d %8d %7s %7s %7s %7s %8s %7d %8d %6d  %s, %s%s%s\n' "$name" "$count" \
    "$round" "$first" "$shown" "$(mb "$uss")" "$(mb "$own")" "$(mb "$shm")" "$(mb "$grown")" \
    "$(mb $((own + shm + grown)))" "$cpu" "$x_cpu" "$settled" "$first_window" "$last_window" \
    "$program_killed" "$status"
  [ "$round" = warm-up ] ||
    echo "$count $round $name $first $shown $uss $own $shm $grown $((own + shm + grown)) $cpu $x_cpu" \
      >>"$results"
}

header() {
  printf '%-12s %6s %8s %7s %8s %7s %7s %7s %7s %8s %7s %8s %6s  %s\n' program notes round \
    "first" "shown" "uss MB" "own MB" "shm MB" "x+ MB" "total MB" "cpu ms" "X cpu ms" \
    "at +1s" "first and last note window timed (id, size)"
}

# compare COUNT PROGRAM...: a warm-up of each, then the rounds, each in an order rotated by one.
compare() {
  local count=$1; shift
  local programs=("$@") name round index
  for name in "${programs[@]}"; do measure "$name" "$count" warm-up; done
  for ((round = 1; round <= rounds; round++)); do
    for ((index = 0; index < ${#programs[@]}; index++)); do
      measure "${programs[(index + round) % ${#programs[@]}]}" "$count" "$round"
    done
  done
}

# --- Medians --------------------------------------------------------------------------------
# spread FORMAT SCALE: the median of the numbers on stdin divided by SCALE, then their range.
spread() {
  sort -g | awk -v format="$1" -v scale="$2" '{ v[NR] = $1 / scale }
    END {
      if (NR == 0) { print "-"; exit }
      median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf format " (" format "–" format ")", median, v[1], v[NR]
    }'
}
values() {  # values COUNT PROGRAM FIELD
  awk -v count="$1" -v name="$2" -v field="$3" '$1 == count && $3 == name { print $field }' "$results"
}
ratios() {  # ratios COUNT PROGRAM OTHER FIELD: PROGRAM's figure / OTHER's, round by round
  awk -v count="$1" -v a="$2" -v b="$3" -v field="$4" '
    $1 == count && $3 == a { x[$2] = $field }
    $1 == count && $3 == b { y[$2] = $field }
    END { for (round in x) if (round in y && y[round] > 0) print x[round] / y[round] }' "$results"
}
summary_row() {  # summary_row COUNT PROGRAM
  [ -n "$(values "$1" "$2" "$F_SHOWN")" ] || return 0
  local ms="%.0f" mb_format="%.1f" own shm grown
  own=$(values "$1" "$2" $F_OWN | spread "$mb_format" 1024)
  shm=$(values "$1" "$2" $F_SHM | spread "$mb_format" 1024)
  grown=$(values "$1" "$2" $F_GROWN | spread "$mb_format" 1024)
  printf '%-12s %6d  %-22s %-24s %6s %6s %6s  %-20s %-20s %s\n' "$2" "$1" \
    "$(values "$1" "$2" $F_FIRST | spread "$ms" 1)" "$(values "$1" "$2" $F_SHOWN | spread "$ms" 1)" \
    "${own%% *}" "${shm%% *}" "${grown%% *}" \
    "$(values "$1" "$2" $F_TOTAL | spread "$mb_format" 1024)" \
    "$(values "$1" "$2" $F_CPU | spread "$ms" 1)" "$(values "$1" "$2" $F_XCPU | spread "$ms" 1)"
}
verdict() {  # verdict "MEDIAN (MIN–MAX)" GOAL
  awk -v value="${1%% *}" -v goal="$2" 'BEGIN { print (value <= goal ? "met" : "MISSED") }'
}
goal_line() {  # goal_line WHAT COUNT FIGURE GOAL
  printf '  %-40s %6d notes  %-20s goal <= %-5s %s\n' "$1" "$2" "$3" "$4" "$(verdict "$3" "$4")"
}
# judge WHAT COUNT PROGRAM OTHER FIELD GOAL: one ratio, round by round, against its goal.
judge() {
  local listed
  listed=$(ratios "$2" "$3" "$4" "$5")
  [ -z "$listed" ] || goal_line "$3 / $4, $1" "$2" "$(spread "%.2f" 1 <<<"$listed")" "$6"
}
summary() {
  echo
  echo "Window manager: $desktop. Medians (min–max) of $rounds rounds; memory in MB, medians" \
    "(total = own + shm + x+)"
  printf '%-12s %6s  %-22s %-24s %6s %6s %6s  %-20s %-20s %s\n' program notes "first shown ms" \
    "all shown ms" own shm x+ "total MB" "cpu ms" "X cpu ms"
  local count name
  for count in 50 200 1000; do
    for name in xpad pinvora pinvora-old bare-qt; do summary_row "$count" "$name"; done
  done
  echo
  echo "Ratios within this run, round by round: median (min–max) against the goal"
  for count in 50 200 1000; do
    judge "all shown" "$count" pinvora bare-qt $F_SHOWN "$GOAL_VS_BARE"
    judge "program CPU" "$count" pinvora bare-qt $F_CPU "$GOAL_VS_BARE"
    judge "first note shown" "$count" pinvora xpad $F_FIRST "$GOAL_FIRST_VS_XPAD"
    judge "memory in all" "$count" pinvora xpad $F_TOTAL "$GOAL_MEMORY_VS_XPAD"
  done
  [ -n "$(values 1000 pinvora $F_SHOWN)" ] || return 0
  goal_line "pinvora, all shown, s" 1000 "$(values 1000 pinvora $F_SHOWN | spread "%.1f" 1000)" 5
  goal_line "pinvora, memory in all, GB" 1000 \
    "$(values 1000 pinvora $F_TOTAL | spread "%.2f" 1048576)" 1
}

# --- Idle -----------------------------------------------------------------------------------
# Context switches of the interface thread (the process's first) and the program's CPU time.
wakeups() {
  awk '/^(non)?voluntary_ctxt_switches:/ { s += $2 } END { print s + 0 }' \
    "/proc/$1/task/$1/status"
}
idle() {
  make_pinvora_profile "$work/pinvora-idle" 50
  start_session
  run_in_profile "$work/pinvora-idle" "$pinvora"
  census notes pinvora "$NOTE_W" "$NOTE_H" 50 "$(now_ms)" $((LIMIT_S * 1000)) >/dev/null ||
    fail "the 50 notes were not shown within ${LIMIT_S} s"
  # Past the start's own timers (the search's preparation two seconds after the start, the
  # hotkey balloon's six seconds on the screen), with the pointer still.
  sleep 10
  local woke cpu
  woke=$(wakeups "$program_pid")
  cpu=$(cpu_ms "$program_pid")
  sleep "$IDLE_S"
  woke=$(($(wakeups "$program_pid") - woke))
  cpu=$(($(cpu_ms "$program_pid") - cpu))
  end_program
  stop_session
  echo "Pinvora with 50 notes idle for $IDLE_S s (openbox, the start through):"
  goal_line "interface thread woken, times" 50 "$woke" "$GOAL_IDLE_WAKEUPS"
  goal_line "program CPU, ms" 50 "$cpu" "$GOAL_IDLE_CPU_MS"
}

# --- 10,000 notes ---------------------------------------------------------------------------
# tray_menu ROUND: right click on the tray icon as soon as it is in the tray; the menu is the
# program's window of type popup menu (a message balloon is a tooltip and is passed over).
tray_menu() {
  local round=$1 start icon menu
  make_pinvora_profile "$work/pinvora-10000" 10000
  start_session
  start=$(now_ms)
  run_in_profile "$work/pinvora-10000" "$pinvora"
  icon=$(census tray-icon pinvora trayer "$start" $((LIMIT_S * 1000))) || icon=""
  if [ -z "$icon" ]; then
    echo "  $round: no tray icon after ${LIMIT_S} s"
  else
    local icon_ms icon_id icon_size line opened="" later
    read -r icon_ms icon_id icon_size <<<"$icon"
    xdotool mousemove --window "$icon_id" $((${icon_size%x*} / 2)) $((${icon_size#*x} / 2)) click 3
    menu=$(census menu pinvora "$start" $((LIMIT_S * 1000))) || true
    echo "  $round: tray icon $icon_id $icon_size in the tray after $icon_ms ms, right click then"
    while read -r line; do
      case $line in
        passed*) echo "     passed over, not the menu: ${line#passed }" ;;
        ?*) opened=$line ;;
      esac
    done <<<"$menu"
    if [ -z "$opened" ]; then
      echo "     menu: none after ${LIMIT_S} s"
    else
      # A menu that closes again by itself as the notes come up would not count as open.
      local menu_id
      read -r _ menu_id _ <<<"$opened"
      sleep 1
      later="CLOSED"
      if xwininfo -id "$menu_id" 2>/dev/null | grep -q IsViewable; then later="still open"; fi
      echo "     menu: $opened; a second later: $later"
      [ "$round" = warm-up ] || echo "${opened%% *}" >>"$work/menu.txt"
    fi
    xdotool key Escape
  fi
  end_program
  stop_session
}

# --- The run --------------------------------------------------------------------------------
echo "Machine: $(nproc) × $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)" \
  "at $(awk -F': ' '/cpu MHz/ { printf "%.1f GHz", $2 / 1000; exit }' /proc/cpuinfo)," \
  "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)," \
  "$(. /etc/os-release && echo "$PRETTY_NAME"); screen $SCREEN, trayer, no compositor"
make_pinvora_template

echo "Window manager: openbox"
header
with_old=()
[ -z "$old_pinvora" ] || with_old=(pinvora-old)
compare 50 xpad pinvora "${with_old[@]}" bare-qt
compare 200 xpad pinvora "${with_old[@]}" bare-qt
compare 1000 pinvora bare-qt
summary

desktop=none
results="$work/results-$desktop.txt"
echo
echo "Window manager: none"
header
compare 50 xpad pinvora "${with_old[@]}" bare-qt
compare 200 xpad pinvora "${with_old[@]}" bare-qt
summary
desktop=openbox

echo
idle

echo
echo "Pinvora with 10,000 notes; goal: the tray menu open within $GOAL_MENU_MS ms of the start"
echo "tray menu (times from the start; the menu line: ms, window id, size, window type):"
: >"$work/menu.txt"
tray_menu warm-up
for ((round = 1; round <= rounds; round++)); do tray_menu "$round"; done
menu_ms=$(spread "%.0f" 1 <"$work/menu.txt")
echo "tray menu open after $menu_ms ms: goal <= $GOAL_MENU_MS ms $(verdict "$menu_ms" "$GOAL_MENU_MS")"

endings=()
for ((round = 1; round <= rounds; round++)); do
  make_pinvora_profile "$work/pinvora-10000" 10000
  start_session
  run_in_profile "$work/pinvora-10000" "$pinvora"
  sleep 1
  windows=$(shown_now pinvora)
  own=$(written_kb "$program_pid")
  end_program
  stop_session
  endings+=("$program_ended")
  echo "  $round: SIGTERM one second after the start ($windows notes shown, program $(mb "$own") MB): ended after $program_ended ms$program_killed"
done
echo "SIGTERM one second after the start: ended after $(printf '%s\n' "${endings[@]}" | spread "%.0f" 1) ms"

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
windows=$(shown_now pinvora)
end_program
stop_session
echo "all 10,000 opened after $opened ms ($windows shown): program $(mb "$own") MB + shm $(mb "$shm") MB + X server $(mb "$grown") MB = $(mb $((own + shm + grown))) MB; SIGTERM then ended it after $program_ended ms$program_killed"
