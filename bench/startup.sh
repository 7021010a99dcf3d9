#!/usr/bin/env bash
# Times the whole program's start on a private X server (tests/with-xvfb.sh, xcb): from launch
# until the main window is visible, with an empty data file and with each number of entries
# given (100,000 unless given), and takes each start's peak memory (VmHWM) before it is ended.
# Builds nothing. Usage: bench/startup.sh path/to/kwillo [runs [entries...]]
# The data files are written by kwillo_startbench, found in bench/ beside the binary
# (or given as KWILLO_STARTBENCH).
set -eu

if [ "${1:-}" = --inside ]; then
  shift
  runs=$1 work=$2
  shift 2
  sizes=("$@")

  # Milliseconds from launch to the window found, and the peak memory in kB; polls as fast as
  # xdotool runs (a few ms), since its own --sync waits half a second between looks.
  start_ms() {
    local t0 t1 pid hwm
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
    hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v a="$t0" -v b="$t1" -v m="$hwm" 'BEGIN { printf "%.1f %d\n", (b - a) * 1000, m }'
  }
  median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

  dirs=(empty "${sizes[@]}")
  # One start of each first: fonts, pictures, the binary and the data come into the page cache.
  for d in "${dirs[@]}"; do
    start_ms "$work/$d" >/dev/null
    : >"$work/$d/runs"
  done
  # Side by side: one start of each in every round.
  for _ in $(seq "$runs"); do
    for d in "${dirs[@]}"; do
      start_ms "$work/$d" >>"$work/$d/runs"
    done
  done
  e=$(cut -d' ' -f1 <"$work/empty/runs" | median)
  em=$(cut -d' ' -f2 <"$work/empty/runs" | median)
  echo "empty file: $(cut -d' ' -f1 <"$work/empty/runs" | tr '\n' ' ')ms; peak memory $((em / 1024)) MB"
  for n in "${sizes[@]}"; do
    f=$(cut -d' ' -f1 <"$work/$n/runs" | median)
    m=$(cut -d' ' -f2 <"$work/$n/runs" | median)
    bytes=$(stat -c %s "$work/$n/Vorlyx.DAT")
    echo "$n entries: $(cut -d' ' -f1 <"$work/$n/runs" | tr '\n' ' ')ms"
    awk -v n="$n" -v e="$e" -v f="$f" -v em="$em" -v m="$m" -v b="$bytes" 'BEGIN {
      printf "  %s entries: start median %.1f ms against %.1f ms, ratio %.2f; peak memory %.0f MB more than empty, %.2f x the file (%.1f MB)\n",
        n, f, e, f / e, (m - em) / 1024, (m - em) * 1024 / b, b / 1e6
    }'
  done
  exit 0
fi

kwillo=$(realpath "${1:?usage: $0 path/to/kwillo [runs [entries...]]}")
runs=${2:-9}
shift $(($# < 2 ? $# : 2))
if [ $# -gt 0 ]; then sizes=("$@"); else sizes=(100000); fi
here=$(dirname "$(realpath "$0")")
writer=${KWILLO_STARTBENCH:-$(dirname "$kwillo")/bench/kwillo_startbench}
[ -x "$writer" ] || { echo "no $writer to write the data file; build kwillo_startbench" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for d in empty "${sizes[@]}"; do
  mkdir "$work/$d"
  cp "$kwillo" "$work/$d/kwillo"
  # The audio library goes where the program finds it: beside it.
  cp "$(dirname "$kwillo")/libmp3.so" "$work/$d/"
done
: >"$work/empty/Vorlyx.DAT"
for n in "${sizes[@]}"; do
  "$writer" --write-data "$work/$n/Vorlyx.DAT" "$n"
done

"$here/../tests/with-xvfb.sh" "$here/startup.sh" --inside "$runs" "$work" "${sizes[@]}"
