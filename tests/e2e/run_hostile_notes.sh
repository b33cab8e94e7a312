#!/usr/bin/env bash
# Notes that another program or an older version left in notes.db, each made to crash, freeze or
# read the user's files, beside ordinary ones. The real program must start, show every note (the
# hostile ones as their text), answer SIGTERM at once with exit code 0, and open none of the
# files the notes name (strace watches every opening).
set -euo pipefail
program=$(realpath "$1")
# shellcheck source=tests/e2e/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
start_session e2e-hostile
# No session bus to start: strace follows every child, and one left running would hold it.
# The leak checker of a sanitizer build cannot work under a tracer; the other tests run it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -p "$data" "$work/pictures"

# The files the notes name: a picture, a style sheet, a named pipe that blocks whoever opens it.
convert -size 40x40 xc:magenta "$work/secret.png"
cp "$work/secret.png" "$work/pictures/cat.png"
echo "p { color: magenta }" >"$work/sheet.css"
mkfifo "$work/pipe"

/usr/bin/python3 - "$data/notes.db" "$work" <<'PYTHON'
import sqlite3, sys
path, work = sys.argv[1], sys.argv[2]
db = sqlite3.connect(path)
db.execute("""CREATE TABLE notes (id INTEGER PRIMARY KEY AUTOINCREMENT, content TEXT DEFAULT '',
  background_color TEXT DEFAULT '#FFF4A8', text_color TEXT DEFAULT '#222222',
  font_size INTEGER DEFAULT 18, bold INTEGER DEFAULT 0, opacity REAL DEFAULT 1.0,
  x INTEGER DEFAULT 120, y INTEGER DEFAULT 120, width INTEGER DEFAULT 380,
  height INTEGER DEFAULT 300)""")
contents = [
    "<p>обычная заметка 1</p>",
    "<table><tr><td>" * 10000 + "таблицы",
    '<img src="file:///dev/zero">нуль',
    '<img src="%s/pipe">канал' % work,
    "<span>a</span>" * 1000000,
    '<img src="file://%s/secret.png">файл' % work,
    '<img src="pictures/cat.png"><p style="background-image: url(%s/secret.png)">путь</p>' % work,
    '<link rel="stylesheet" type="text/css" href="%s/sheet.css"><p>стиль</p>' % work,
    '<img src="https://example.org/a.png"><p>сеть</p>',
    "<p>обычная заметка 2</p>",
]
for index, content in enumerate(contents):
    db.execute("INSERT INTO notes (content, x, y) VALUES (?, ?, ?)",
               (content, 20 + 40 * index, 40 + 30 * index))
# A BLOB where a flag belongs, as another program could leave it.
db.execute("INSERT INTO notes (content, bold, x, y) VALUES ('<p>обычная заметка 3</p>', x'01', 500, 400)")
db.commit()
PYTHON
stored=$(sqlite3 "$data/notes.db" "SELECT COUNT(*) FROM notes")

cd "$work"
strace -f --seccomp-bpf -qq -e trace=open,openat,openat2,creat -o "$work/opened" \
  "$program" >"$work/program.out" 2>&1 & tracer=$!
helpers+=("$tracer")
program_started() { program_pid=$(pgrep -P "$tracer" -x "$(basename "$program")"); [ -n "$program_pid" ]; }
wait_for 10 program_started || fail "the program did not start"
wait_for 60 notes_at_least "$stored" || fail "$(count_notes) of $stored notes shown"

started=$(date +%s%N)
kill -TERM "$program_pid"
status=0
wait "$tracer" || status=$?
ended=$(( ($(date +%s%N) - started) / 1000000 ))
[ "$status" -eq 0 ] || fail "exit code $status after SIGTERM"
[ "$ended" -lt 1000 ] || fail "SIGTERM took $ended ms"

for named in /dev/zero "$work/pipe" "$work/secret.png" "$work/pictures/cat.png" "$work/sheet.css"; do
  if grep -F "\"$named\"" "$work/opened" | grep -q .; then
    fail "the program opened $named: $(grep -F "\"$named\"" "$work/opened" | head -1)"
  fi
done
# Nothing else in the folder the notes point into (the working folder, which relative paths
# name) either; the home, configuration and runtime folders are the libraries' own business.
stray=$(grep -o '"'"$work"'[^"]*"' "$work/opened" | tr -d '"' |
  grep -v -E "^$work/(home|config|runtime)(/|$)" | grep -v -x -F "$work" | sort -u || true)
[ -z "$stray" ] || fail "opened outside its folders: $stray"
grep -q "is shown as plain text" "$data/logs/pinvora.log" || fail "no note was logged as shown as text"
echo "e2e-hostile: 1 passed, 0 failed (SIGTERM answered in $ended ms)"
