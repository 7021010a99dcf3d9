#!/usr/bin/env bash
# Times the whole program's start on a private X server (tests/with-xvfb.sh, xcb): from launch
# until the name list's area of the window is painted with names, as the X server reports it
# (kwillo_firstpaint), with an empty data file and with each number of entries given (100,000
# unless given); takes each start's peak memory (VmHWM) then. Builds nothing.
# Usage: bench/startup.sh path/to/kwillo [runs [entries...]]
# kwillo_firstpaint and kwillo_startbench (which writes the data files) are found in bench/ beside
# the binary, or given as KWILLO_FIRSTPAINT and KWILLO_STARTBENCH.
#
# Inside a running X server, on folders made beforehand (each holding kwillo, libmp3.so and a
# Vorlyx.DAT): bench/startup.sh --inside RUNS FOLDER DIR... with DIRs relative to FOLDER. Each
# DIR is compared with the folder "empty" beside it (or FOLDER/empty), whose list stays empty.
# KWILLO_WARM_MIB=auto touches and frees as much memory as the largest data file and 64 MiB more
# before each start (a number: that many MiB), so that the start finds memory that the host
# backs already (README.md); by default none.
set -eu

if [ "${1:-}" = --inside ]; then
  shift
  runs=$1 work=$2
  shift 2
  dirs=("$@")
  firstpaint=${KWILLO_FIRSTPAINT:?set KWILLO_FIRSTPAINT to the kwillo_firstpaint binary}

  KWILLO_WARM_MIB=${KWILLO_WARM_MIB:-0}
  if [ "$KWILLO_WARM_MIB" = auto ]; then
    largest=0
    for d in "${dirs[@]}"; do
      size=$(stat -c %s "$work/$d/Vorlyx.DAT")
      [ "$size" -gt "$largest" ] && largest=$size
    done
    KWILLO_WARM_MIB=$((largest / 1048576 + 64))
  fi
  echo "memory touched and freed before each start: $KWILLO_WARM_MIB MiB"

  # "ms to the list painted, peak memory kB, ms to the window mapped" of one start.
  start_ms() {
    local names=--entries
    [ "$(basename "$1")" = empty ] && names=
    "$firstpaint" $names --warm "$KWILLO_WARM_MIB" "$1/kwillo"
  }
  median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  reference() {
    local parent
    parent=$(dirname "$1")
    if [ "$parent" != . ] && [ -d "$work/$parent/empty" ]; then echo "$parent/empty"; else echo empty; fi
  }

  # The reference folders are started too, each once per round.
  all=()
  for d in "${dirs[@]}"; do
    r=$(reference "$d")
    for x in "$r" "$d"; do
      case " ${all[*]-} " in *" $x "*) ;; *) all+=("$x") ;; esac
    done
  done
  # One start of each first: fonts, pictures, the binary and the data come into the page cache.
  for d in "${all[@]}"; do
    start_ms "$work/$d" >/dev/null
    : >"$work/$d/runs"
  done
  # Side by side: one start of each in every round, every other round in the reverse order
  # (what a start leaves behind, such as freed memory, should favour none of them).
  for round in $(seq "$runs"); do
    order=("${all[@]}")
    if [ $((round % 2)) = 0 ]; then
      order=()
      for ((i = ${#all[@]} - 1; i >= 0; i--)); do order+=("${all[i]}"); done
    fi
    for d in "${order[@]}"; do
      start_ms "$work/$d" >>"$work/$d/runs"
    done
  done

  column() { cut -d' ' -f"$1" <"$work/$2/runs"; }
  for d in "${all[@]}"; do
    paint=$(column 1 "$d" | median)
    map=$(column 3 "$d" | median)
    gap=$(awk '{ print $1 - $3 }' "$work/$d/runs" | median)
    echo "$d: $(column 1 "$d" | tr '\n' ' ')ms"
    echo "  median $paint ms to the list painted; $map ms to the window mapped, then $gap ms to the paint"
  done
  for d in "${dirs[@]}"; do
    r=$(reference "$d")
    [ "$d" = "$r" ] && continue
    awk -v d="$d" -v r="$r" -v e="$(column 1 "$r" | median)" -v f="$(column 1 "$d" | median)" \
      -v em="$(column 2 "$r" | median)" -v m="$(column 2 "$d" | median)" \
      -v b="$(stat -c %s "$work/$d/Vorlyx.DAT")" 'BEGIN {
      printf "%s against %s: %.1f ms against %.1f ms, ratio %.2f; peak memory %.0f MB more, %.2f x the file (%.1f MB)\n",
        d, r, f, e, f / e, (m - em) / 1024, (m - em) * 1024 / b, b / 1e6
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
KWILLO_FIRSTPAINT=$(realpath "${KWILLO_FIRSTPAINT:-$(dirname "$kwillo")/bench/kwillo_firstpaint}")
[ -x "$KWILLO_FIRSTPAINT" ] || { echo "no $KWILLO_FIRSTPAINT; build kwillo_firstpaint" >&2; exit 1; }
export KWILLO_FIRSTPAINT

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
