#!/usr/bin/env bash
# Starts the real program in a private home on a virtual display with the accessibility bus a
# screen reader uses, opens a note's toolbar and a palette, then the search window and the
# settings dialog, and checks what a screen reader finds in each state: every focusable control
# that shows has a name with letters in it (tests/e2e/accessibility_tree.py).
set -euo pipefail
program=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The accessibility bus is found through the session bus: a private one for this test.
if [ -z "${PINVORA_OWN_SESSION_BUS:-}" ]; then
  exec env PINVORA_OWN_SESSION_BUS=1 dbus-run-session -- "$0" "$@"
fi
# shellcheck source=tests/e2e/session.sh
source "$here/session.sh"
start_session accessibility
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.err" 2>&1 & helpers+=("$!")
# Started here rather than by the bus, so that it ends with the test.
tree() { timeout 60 /usr/bin/python3 "$here/accessibility_tree.py" "$program_pid" "$@"; }
# Asked without activating it, which would start a second one.
bus_ready() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q "boolean true"
}
wait_for 20 bus_ready || fail "the accessibility bus did not start: $(cat "$work/bus.err")"
/usr/libexec/at-spi2-registryd >"$work/registry.err" 2>&1 & helpers+=("$!")

# Qt serves the tree only where it is asked for; a desktop switches that on in its settings.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$work/program.out" 2>&1 &
program_pid=$!
helpers+=("$program_pid")
wait_for 20 notes_at_least 1 || fail "no note window appeared"
program_listed() { tree dump; }
wait_for 30 program_listed || fail "the program is not on the accessibility bus"

# A note with its toolbar and the background palette open, opened through the tree itself.
wait_for 30 tree open Заметка || fail "the note window is not in the tree"
tree press "Панель оформления" || fail "the note's toolbar button cannot be pressed"
toolbar_open() { tree press "Цвет фона:"; }
wait_for 10 toolbar_open || fail "the toolbar did not open with its background palette button"
wait_for 10 tree open "Цвет фона" || fail "the background palette did not open"
tree check Заметка "Цвет фона" || fail "with a note, its toolbar and a palette open"

# The search window and then the settings dialog, from the tray menu by keyboard (the search
# is its fifth entry, the settings its sixth); the palette closes as the menu takes the focus.
menu_entry() {  # menu_entry N
  open_tray_menu || return 1
  for _ in $(seq "$1"); do xdotool key Down; done
  xdotool key Return
}
act_until 30 5 "tree open Поиск" menu_entry 5 || fail "the search window did not open"
act_until 30 5 "tree open Настройки" menu_entry 6 || fail "the settings dialog did not open"
tree check Заметка "Поиск по заметкам" Настройки ||
  fail "with the search window and the settings dialog open"
echo "accessibility: every focusable control has a name"
