#!/bin/sh
# e2e-session.sh "<X server arguments>" <openbox|none> <program> [arguments...]
# Starts an X server of its own, which picks a free display itself and names it once it
# accepts connections (-displayfd), so parallel runs never race for a display number. The
# program runs there under openbox, as on a desktop, or with no window manager at all (a
# kiosk-like session) for "none". Window manager and server stop when the run ends.
serverArgs="$1"
windowManager="$2"
shift 2
session="$(mktemp -d "${TMPDIR:-/tmp}/e2e-session.XXXXXX")" || exit 1
mkfifo "$session/display" || exit 1
serverPid=
wmPid=
# A process still starting may lose the first SIGTERM (openbox does, before its handlers are
# in): it is asked again, then killed, so a program that ends at once never hangs the run.
running() {
  state=
  [ -r "/proc/$1/stat" ] && read -r _ _ state _ <"/proc/$1/stat"
  [ -n "$state" ] && [ "$state" != Z ]
}
end() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null
  tries=0
  while running "$1" && [ $tries -lt 20 ]; do
    sleep 0.1
    kill "$1" 2>/dev/null
    tries=$((tries + 1))
  done
  kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
stop() {
  end "$wmPid"
  end "$serverPid"
  rm -rf "$session"
}
trap 'stop; exit 143' INT TERM
# shellcheck disable=SC2086
Xvfb -displayfd 3 -nolisten tcp -noreset $serverArgs 3>"$session/display" 2>"$session/server.log" &
serverPid=$!
# The read ends with the display number, or empty when the server exits without one.
read -r displayNumber <"$session/display"
if [ -z "$displayNumber" ]; then
  echo "e2e-session: the X server did not start:" >&2
  cat "$session/server.log" >&2
  stop
  exit 1
fi
DISPLAY=":$displayNumber"
export DISPLAY
unset XAUTHORITY
if [ "$windowManager" = none ]; then
  "$@"
  rc=$?
else
  openbox --sm-disable >/dev/null 2>&1 &
  wmPid=$!
  INKVANE_E2E_WINDOW_MANAGER=openbox "$@"
  rc=$?
fi
stop
exit $rc
