#!/usr/bin/env bash
# Start-up of Pinvora.exe under Wine with 50 stored notes: the time from starting the program
# until every note window is shown, three times, in a fresh Wine prefix on a virtual display
# with openbox and trayer. Usage: bench/windows_startup.sh [PINVORA_EXE] (default: the one
# scripts/windows-build makes).
set -euo pipefail
# shellcheck source=scripts/lib/wine.sh
source "$(dirname "$0")/../scripts/lib/wine.sh"
program=${1:-$("$top/scripts/windows-build")}
begin bench-windows
start_wine_desktop 1600x1000
make_wine_prefix "$work/prefix"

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
stop_wine
"$wineserver" -w
database="$(wine_profile)/AppData/Local/Pinvora/notes.db"
sqlite3 "$database" "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 49)
  INSERT INTO notes (content, x, y) SELECT 'note ' || i, 40 + (i % 10) * 150, 40 + (i / 10) * 180 FROM n"
start_wine
for round in 1 2 3; do
  echo "windows start-up with 50 notes, run $round: $(run_until 50) s"
  restart_wine
done
