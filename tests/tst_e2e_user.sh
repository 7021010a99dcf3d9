#!/usr/bin/env bash
# A user's session with the built program on a real X screen: started from a folder of its
# own, found by its title, searched, edited, saved with the knob and closed with its close
# button; then the data file's bytes. Run under with-xvfb.sh: tst_e2e_user.sh <kwillo binary>
set -eu
kwillo=$1
dir=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Each wait loop below ends as soon as what it waits for is there; up to a minute for a busy machine.

# The program and its audio library, as a user copies them.
cp "$kwillo" "$dir/kwillo"
cp "$(dirname "$kwillo")/libmp3.so" "$dir/"
printf 'Alfa\xeca1\xec\r\nBeta\xecb1\xec\r\n' >"$dir/Vorlyx.DAT"
printf 'Alfa\xeca1\xec\r\nBeta\xecb1 x\xec\r\n' >"$dir/expected"
cd "$dir"
./kwillo &
pid=$!

wid=
for _ in $(seq 600); do
  wid=$(xdotool search --onlyvisible --name '^Kwillo$' 2>/dev/null | head -n1) || true
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || fail "no visible window named Kwillo"

# Centred on the 1024x768 screen, without a frame.
for _ in $(seq 600); do
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  [ "$X,$Y" = 197,179 ] && break
  sleep 0.1
done
[ "${WIDTH}x$HEIGHT" = 630x410 ] || fail "window size ${WIDTH}x$HEIGHT"
[ "$X,$Y" = 197,179 ] || fail "window at $X,$Y"

xdotool windowactivate --sync "$wid"
sleep 0.3
# The search field has the focus and its "SZUKAJ" goes at the first key.
xdotool type --delay 50 be
xdotool key Return
sleep 0.2
# Into the memo, at the end of Beta's text.
xdotool mousemove --window "$wid" 200 300 click 1
xdotool key ctrl+End Left  # the shown entry's last line ends with a line break
xdotool type --delay 50 ' x'
sleep 0.2
# The save knob: _ZAPISZ at 112,373, 31x31.
xdotool mousemove --window "$wid" 127 388 click 1
for _ in $(seq 600); do
  cmp -s Vorlyx.DAT expected && break
  sleep 0.1
done
cmp -s Vorlyx.DAT expected || { od -c Vorlyx.DAT >&2; fail "data file after the save"; }

# The close button: _CLOSE at 596,3, 28x28.
xdotool mousemove --window "$wid" 610 17 click 1
for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running after its close button"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || fail "exit status $status"
cmp -s Vorlyx.DAT expected || { od -c Vorlyx.DAT >&2; fail "data file after closing"; }
echo "PASS"
