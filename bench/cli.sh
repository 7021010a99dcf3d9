#!/usr/bin/env bash
# Times kwillo-cli on a data file of 1,000,000 entries (unless given), side by side with its
# floors, round after round:
#   list, show   against reading the file once (`cat FILE > /dev/null`); goal at most 1.5 x
#   find         against `LC_ALL=C grep -F -i -c TEXT FILE` on the same file; goal at most 2 x
# `show` asks for the file's last entry, so that it reads the whole file; each `find` text is
# given to grep in Windows-1250, the file's own code. The data file is written once by
# kwillo_startbench (bench/ beside the binary, or KWILLO_STARTBENCH) and kept in the folder
# given as KWILLO_BENCH_DATA (a temporary one unless set).
# Usage: bench/cli.sh [path/to/kwillo-cli [rounds (9) [entries (1000000)]]]
set -eu

cli=$(realpath "${1:-build/kwillo-cli}")
rounds=${2:-9}
entries=${3:-1000000}
startbench=${KWILLO_STARTBENCH:-$(dirname "$cli")/bench/kwillo_startbench}
[ -x "$cli" ] || { echo "no kwillo-cli at $cli" >&2; exit 1; }

if [ -n "${KWILLO_BENCH_DATA:-}" ]; then
  work=$KWILLO_BENCH_DATA
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
data=$work/Vorlyx-$entries.DAT
if [ ! -s "$data" ]; then
  [ -x "$startbench" ] || { echo "no kwillo_startbench at $startbench" >&2; exit 1; }
  "$startbench" --write-data "$data" "$entries"
fi

# The last entry's name, and the texts to find: one that few entries hold, one that many do;
# upper case, so that letter case is ignored for real.
last=$(tail -n 1 "$data" | tr -d '\r' | cut -d $'\xec' -f 1 | iconv -f CP1250 -t UTF-8)
texts=("ŻÓŁW" "KĄ")
grepTexts=()
for t in "${texts[@]}"; do
  grepTexts+=("$(printf %s "$t" | iconv -f UTF-8 -t CP1250)")
done

# Milliseconds of one run, its output thrown away: from start to end, and the processor time it
# took (user and system, all threads), which a machine busy with other work changes less.
ms() {
  local t0 t1
  times >"$work/cpu0"  # in this shell: its children's times so far, on the second line
  t0=$EPOCHREALTIME
  "$@" >/dev/null || true
  t1=$EPOCHREALTIME
  times >"$work/cpu1"
  awk -v a="$t0" -v b="$t1" '
    function cpu(line,  u, s) { split(line, f, " "); split(f[1], u, /[ms]/); split(f[2], s, /[ms]/)
                                return (u[1] * 60 + u[2] + s[1] * 60 + s[2]) * 1000 }
    FNR == 2 { c[FILENAME] = cpu($0) }
    END { printf "%.1f %.1f\n", (b - a) * 1000, c[ARGV[2]] - c[ARGV[1]] }' "$work/cpu0" "$work/cpu1"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

run() {
  case $1 in
  cat) cat "$data" ;;
  list) "$cli" --file "$data" list ;;
  show) "$cli" --file "$data" show "$last" ;;
  grep*) LC_ALL=C grep -F -i -c "${grepTexts[${1#grep}]}" "$data" ;;
  find*) "$cli" --file "$data" find "${texts[${1#find}]}" ;;
  esac
}
names=(cat list show)
for i in "${!texts[@]}"; do
  names+=("grep$i" "find$i")
done

# Once each first, not counted: the file and the programs come into the page cache.
for n in "${names[@]}"; do
  : >"$work/$n.runs"
  ms run "$n" >/dev/null
done
# Side by side: each of them once in every round.
for _ in $(seq "$rounds"); do
  for n in "${names[@]}"; do
    ms run "$n" >>"$work/$n.runs"
  done
done

declare -A med cpu
for n in "${names[@]}"; do
  med[$n]=$(cut -d' ' -f1 "$work/$n.runs" | median)
  cpu[$n]=$(cut -d' ' -f2 "$work/$n.runs" | median)
  echo "$n: $(cut -d' ' -f1 "$work/$n.runs" | tr '\n' ' ')ms; processor $(cut -d' ' -f2 "$work/$n.runs" | tr '\n' ' ')ms"
done
echo "$entries entries, $(stat -c %s "$data") bytes, $rounds rounds, load average $(cut -d' ' -f1-3 /proc/loadavg)"
ratio() {
  awk -v what="$1" -v a="${med[$2]}" -v b="${med[$3]}" -v ca="${cpu[$2]}" -v cb="${cpu[$3]}" -v goal="$4" \
    'BEGIN { printf "  %-24s %7.1f ms against %7.1f ms: %5.2f x (goal at most %s); processor %6.1f against %6.1f ms: %5.2f x\n",
             what, a, b, a / b, goal, ca, cb, (cb > 0 ? ca / cb : 0) }'
}
ratio "list" list cat 1.5
ratio "show (the last entry)" show cat 1.5
for i in "${!texts[@]}"; do
  ratio "find ${texts[$i]}" "find$i" "grep$i" 2
done
