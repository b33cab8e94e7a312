# shellcheck shell=bash
# Sourced by the scripts that need an X display of their own.
#
# start_virtual_display WIDTHxHEIGHT starts Xvfb on a display number it picks itself (so
# parallel runs and stale servers never collide), waits until it accepts clients, exports
# DISPLAY and sets xvfb_pid. -noreset matters: Xvfb otherwise restarts when its last client
# disconnects and refuses connections meanwhile, so a client started right after a readiness
# probe could fail with "cannot open display".
start_virtual_display() {
  local size=$1 number_file number=""
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
    3>"$number_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    number=$(tr -dc '0-9' <"$number_file")
    [ -n "$number" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  if [ -z "$number" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$number"
}
