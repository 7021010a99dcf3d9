#!/usr/bin/env bash
# Runs a command on a private Xvfb display with openbox, so that windows can be
# activated, moved and minimised as on a desktop. XVFB_SCREEN sets the screen (1024x768x24).
set -eu
dfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp 3>"$dfile" >/dev/null 2>&1 &
xvfb=$!
wm=
trap 'kill $wm $xvfb 2>/dev/null; wait 2>/dev/null; rm -f "$dfile"' EXIT
# Each wait ends as soon as what it waits for is there; a busy machine may take its time.
for _ in $(seq 600); do [ -s "$dfile" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$dfile")
openbox >/dev/null 2>&1 &
wm=$!
# Until openbox manages the screen (it names itself on the root window).
for _ in $(seq 600); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
"$@"
