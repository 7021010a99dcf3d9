#!/usr/bin/env bash
# Runs a command beside a private PulseAudio server whose only, default sink is a null sink "null".
# Usage: tests/with-pulse.sh COMMAND [ARGS...]
# The server lives in a temporary folder (socket, runtime and state), so it neither needs nor
# touches a user session and works as root (CI). PULSE_SERVER points the command at it.
# A low-latency reader of null.monitor runs the whole time: without one the null sink does not
# keep real time, and it is given KWILLO_PULSE_WARMUP seconds (2) before the command starts.
# Recordings of the sink: parec -d null.monitor (tests/sinkrecorder.cpp).
set -eu

dir=$(mktemp -d "${TMPDIR:-/tmp}/kwillo-pulse.XXXXXX")
server_pid=
keeper_pid=
guard_pid=
# shellcheck disable=SC2317  # called by the trap
cleanup() {
  set +e
  [ -n "$guard_pid" ] && kill "$guard_pid" 2>/dev/null && wait "$guard_pid" 2>/dev/null
  [ -n "$keeper_pid" ] && kill "$keeper_pid" 2>/dev/null && wait "$keeper_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

unset DISPLAY  # no X11 session to look for, no dbus autolaunch
export XDG_RUNTIME_DIR="$dir" PULSE_RUNTIME_PATH="$dir/runtime" PULSE_STATE_PATH="$dir/state"
export PULSE_SERVER="unix:$dir/native" PULSE_COOKIE="$dir/cookie"

# No shared memory between the server and its clients: audio goes over the socket. With memfd
# blocks, many short-lived streams (a thousand start-stop cycles) hit a PulseAudio 16 fault
# ("Cannot send block reference with non-registered memfd ID", then an assertion that ends the
# server). The null sink needs no zero-copy transfer.
cat > "$dir/client.conf" <<EOF
autospawn = no
enable-shm = no
enable-memfd = no
EOF
export PULSE_CLIENTCONFIG="$dir/client.conf"

cat > "$dir/server.pa" <<EOF
load-module module-native-protocol-unix auth-anonymous=1 auth-cookie=$dir/cookie socket=$dir/native
load-module module-null-sink sink_name=null format=s16le rate=44100 channels=2
set-default-sink null
EOF

# -n: none of the system's start-up script (no hardware detection); only ours.
pulseaudio --daemonize=no --system=false --exit-idle-time=-1 --use-pid-file=no \
  --disable-shm=yes --enable-memfd=no -n -F "$dir/server.pa" --log-target=file:"$dir/server.log" &
server_pid=$!

# Up to a minute: the loop ends as soon as the server answers, and a busy machine may be slow.
for _ in $(seq 1200); do
  pactl info >/dev/null 2>&1 && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.05
done
if ! pactl info >/dev/null 2>&1; then
  echo "with-pulse.sh: the PulseAudio server did not start" >&2
  cat "$dir/server.log" >&2 || true
  exit 1
fi

parec -d null.monitor --raw --latency-msec=20 >/dev/null &
keeper_pid=$!

# Should this script be killed outright (a test's timeout), the server and the reader go too.
( while kill -0 $$ 2>/dev/null; do sleep 1; done
  kill "$keeper_pid" "$server_pid" 2>/dev/null; rm -rf "$dir" ) >/dev/null 2>&1 &
guard_pid=$!
sleep "${KWILLO_PULSE_WARMUP:-2}"

status=0
"$@" || status=$?
if ! kill -0 "$server_pid" 2>/dev/null; then
  echo "with-pulse.sh: the PulseAudio server ended during the command; its log:" >&2
  tail -n 20 "$dir/server.log" >&2 || true
  [ "$status" -ne 0 ] || status=1
fi
exit $status
