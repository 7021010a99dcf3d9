#!/usr/bin/env bash
# Times the whole program's start on a private X server (tests/with-xvfb.sh, xcb): from launch
# until the main window is visible, with an empty data file and with 100,000 entries.
# Builds nothing. Usage: bench/startup.sh path/to/kwillo [runs]
# The data file is written by kwillo_startbench, found in bench/ beside the binary
# (or given as KWILLO_STARTBENCH).
set -eu

if [ "${1:-}" = --inside ]; then
  shift
  empty=$1 full=$2 runs=$3

  # Milliseconds from launch to the window found; polls as fast as xdotool runs (a few ms),
  # since its own --sync waits half a second between looks.
  start_ms() {
    local t0 t1 pid
    t0=$EPOCHREALTIME
    QT_QPA_PLATFORM=xcb "$1/kwillo" >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name '^Kwillo$' >/dev/null 2>&1; do
      if ! kill -0 "$pid" 2>/dev/null; then
        echo "kwillo in $1 ended before its window showed" >&2
        exit 1
      fi
    done
    t1=$EPOCHREALTIME
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f\n", (b - a) * 1000 }'
  }
  median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

  # One start of each first: fonts, pictures and the binary come into the page cache.
  start_ms "$empty" >/dev/null
  start_ms "$full" >/dev/null
  : >"$empty/times" && : >"$full/times"
  for _ in $(seq "$runs"); do
    start_ms "$empty" >>"$empty/times"
    start_ms "$full" >>"$full/times"
  done
  e=$(median <"$empty/times")
  f=$(median <"$full/times")
  echo "empty file:      $(tr '\n' ' ' <"$empty/times")ms"
  echo "100,000 entries: $(tr '\n' ' ' <"$full/times")ms"
  awk -v e="$e" -v f="$f" 'BEGIN {
    printf "start to window shown (median of runs): empty file %.1f ms, 100,000 entries %.1f ms, ratio %.2f (goal <= 2)\n", e, f, f / e
  }'
  exit 0
fi

kwillo=$(realpath "${1:?usage: $0 path/to/kwillo [runs]}")
runs=${2:-9}
here=$(dirname "$(realpath "$0")")
writer=${KWILLO_STARTBENCH:-$(dirname "$kwillo")/bench/kwillo_startbench}
[ -x "$writer" ] || { echo "no $writer to write the data file; build kwillo_startbench" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty" "$work/full"
: >"$work/empty/Vorlyx.DAT"
"$writer" --write-data "$work/full/Vorlyx.DAT" 100000
cp "$kwillo" "$work/empty/kwillo"
cp "$kwillo" "$work/full/kwillo"
# The audio library goes where the program finds it: beside it.
cp "$(dirname "$kwillo")/libmp3.so" "$work/empty/"
cp "$(dirname "$kwillo")/libmp3.so" "$work/full/"

"$here/../tests/with-xvfb.sh" "$here/startup.sh" --inside "$work/empty" "$work/full" "$runs"
