#!/bin/sh
# Runs an end-to-end executable on the display that xvfb-run started: under openbox, as on
# a desktop, or with no window manager at all (a kiosk-like session) when the first
# argument is "none". The window manager is stopped when the run ends.
windowManager="$1"
shift
if [ "$windowManager" = none ]; then
  exec "$@"
fi
openbox --sm-disable >/dev/null 2>&1 &
wmPid=$!
INKVANE_E2E_WINDOW_MANAGER=openbox "$@"
rc=$?
kill "$wmPid" 2>/dev/null
wait "$wmPid" 2>/dev/null
exit $rc
