#!/usr/bin/env bash
# Start-up of Pinvora.exe under Wine with 50 stored notes: the time from starting the program
# until every note window is shown, three times, in a fresh Wine prefix on a virtual display
# with openbox and trayer. Usage: bench/windows_startup.sh [PINVORA_EXE] (default: the one
# scripts/windows-build makes).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$("$top/scripts/windows-build")}
# shellcheck source=scripts/virtual-display.sh
source "$top/scripts/virtual-display.sh"
# shellcheck source=scripts/wine-env.sh
source "$top/scripts/wine-env.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/pinvora-bench-windows.XXXXXX")
helpers=()
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  kill "${helpers[@]}" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
start_virtual_display 1600x1000
helpers+=("$xvfb_pid")
make_wine_prefix "$work/prefix"
openbox >/dev/null 2>&1 & helpers+=("$!")
trayer --edge top --align right --widthtype pixel --width 64 --height 24 >/dev/null 2>&1 &
helpers+=("$!")

notes_shown() {
  local count=0 window
  for window in $(xdotool search --onlyvisible --class pinvora.exe 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)"
    [ "$WIDTH" -eq 380 ] && [ "$HEIGHT" -eq 300 ] && count=$((count + 1))
  done
  echo "$count"
}
run_until() {  # run_until COUNT: starts the program, prints the seconds until COUNT notes show
  local started
  started=$(date +%s.%N)
  "$wine" "$program" >/dev/null 2>&1 &
  until [ "$(notes_shown)" -ge "$1" ]; do sleep 0.05; done
  LC_ALL=C awk -v end="$(date +%s.%N)" -v start="$started" 'BEGIN { printf "%.2f\n", end - start }'
}

# The first start makes the database with one note; 49 more are added while it is not running.
run_until 1 >/dev/null
"$wineserver" -k >/dev/null 2>&1
"$wineserver" -w
database="$(wine_profile)/AppData/Local/Pinvora/notes.db"
sqlite3 "$database" "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 49)
  INSERT INTO notes (content, x, y) SELECT 'note ' || i, 40 + (i % 10) * 150, 40 + (i / 10) * 180 FROM n"
"$wineserver" -p >/dev/null 2>&1
for round in 1 2 3; do
  echo "windows start-up with 50 notes, run $round: $(run_until 50) s"
  "$wineserver" -k >/dev/null 2>&1
  "$wineserver" -w
  "$wineserver" -p >/dev/null 2>&1
done
