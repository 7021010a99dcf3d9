#!/usr/bin/env bash
# The program on the command line: --help and --version answer on standard output without any
# display; started without a display it says so in one line and ends with 1; other arguments
# are ignored and the window opens.
# Run under with-xvfb.sh: tst_commandline.sh <kwillo binary> <version>
set -eu
kwillo=$1
version=$2
dir=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
failures=0
check() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A copy of its own, so that nothing it leaves lands in the build folder.
mkdir "$dir/program" "$dir/home"
cp "$kwillo" "$dir/program/kwillo"
cp "$(dirname "$kwillo")/libmp3.so" "$dir/program/"
cd "$dir/program"
export HOME=$dir/home

# Runs ./kwillo with the environment changes and arguments given as words; sets status.
run() {
  local environment=$1 args=$2
  status=0
  # shellcheck disable=SC2086 # both are lists of words
  env $environment ./kwillo $args >"$dir/out" 2>"$dir/err" </dev/null || status=$?
}

nothing='-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM'
v=${version//./\\.}
help="^Sposób użycia: .*kwillo \\[opcje\\]"
version_line="^Kwillo $v\$"
no_display='Kwillo: nie znaleziono ekranu graficznego (zmienna DISPLAY nie jest ustawiona lub serwer X nie odpowiada).'
# environment | arguments | exit status | first line of standard output (extended regex; empty:
# no output) | standard error, whole.
# --help and --version need no display; without one the rest get one Polish line and status 1.
cases=(
  "$nothing|--help|0|$help|"
  "$nothing|-h|0|$help|"
  "$nothing|--version|0|$version_line|"
  "$nothing|-v|0|$version_line|"
  "$nothing|-V|0|$version_line|"
  "$nothing|--help --version|0|$help|"
  "$nothing|plik.txt --nieznana --version|0|$version_line|"
  "$nothing||1||$no_display"
  "$nothing|plik.txt --nieznana|1||$no_display"
  "-u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb||1||$no_display"
  "-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=||1||$no_display"
  "-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:7999||1||$no_display"
)
for row in "${cases[@]}"; do
  IFS='|' read -r environment args want_status first want_err <<<"$row"
  run "$environment" "$args"
  what="env $environment kwillo $args"
  [ "$status" = "$want_status" ] || check "$what: exit status $status"
  if [ -n "$first" ]; then
    head -n1 "$dir/out" | grep -Eq "$first" || check "$what: standard output: $(cat "$dir/out")"
  else
    [ ! -s "$dir/out" ] || check "$what: standard output: $(cat "$dir/out")"
  fi
  [ "$(cat "$dir/err")" = "$want_err" ] || check "$what: standard error: $(cat "$dir/err")"
done
run "$nothing" --help
for line in '^Opcje:$' '^ +-h, --help +Wyświetla ten opis\.$' '^ +-V, -v, --version +Wyświetla numer wersji\.$'; do
  grep -Eq -- "$line" "$dir/out" || check "--help lacks /$line/: $(cat "$dir/out")"
done
# Within a terminal of 80 columns (letters, not bytes).
wide=$(LC_ALL=C.UTF-8 bash -c 'while IFS= read -r l; do [ ${#l} -le 79 ] || echo "$l"; done' <"$dir/out")
[ -z "$wide" ] || check "--help wider than 79 columns: $wide"

# On a display, unknown arguments change nothing: the window opens.
./kwillo --nieznana plik.txt -x >"$dir/out" 2>"$dir/err" &
pid=$!
wid=
for _ in $(seq 100); do
  wid=$(xdotool search --onlyvisible --name '^Kwillo$' 2>/dev/null | head -n1) || true
  [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$wid" ] || check "with unknown arguments: no visible window named Kwillo: $(cat "$dir/err")"

[ "$failures" = 0 ] || { echo "FAIL: $failures case(s)" >&2; exit 1; }
echo "PASS"
