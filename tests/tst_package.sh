#!/usr/bin/env bash
# The Debian package: built from this build folder, checked by lintian, unpacked into a temporary
# root, its files and dependencies checked, then the unpacked program started with a fresh home:
# it shows its window and saves an entry into that home's data folder, nothing beside itself.
# Run under with-xvfb.sh: tst_package.sh <build folder>
set -eu
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Each wait loop below ends as soon as what it waits for is there; up to a minute for a busy machine.

# Into a folder of its own, so the one `make package` leaves stays as it is.
(cd "$build" && cpack -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$tmp"/out/kwillo_*.deb)
[ -f "$deb" ] || fail "no kwillo_*.deb"

# Debian's own checker: no tag at all, pedantic and informational ones included, but those
# its overrides (packaging/kwillo.lintian-overrides) give a reason for.
lintian --pedantic -I --fail-on error,warning "$deb" >"$tmp/lintian.log" 2>&1 || { cat "$tmp/lintian.log" >&2; fail "lintian"; }
# A tree built without hardening (the sanitizer trees) may show the notes that say so, only those.
hardening_notes='^I: kwillo: hardening-no-(bindnow|fortify-functions) '
[ "${KWILLO_PACKAGE_HARDENED:-1}" = 1 ] || sed -Ei "/$hardening_notes/d" "$tmp/lintian.log"
! grep -E '^[EWIPX]: ' "$tmp/lintian.log" >&2 || fail "lintian"

info=$(dpkg-deb -f "$deb" Depends)
# Found in the binaries (libgcc-s1, from dpkg-shlibdeps) and named by hand (loaded at run time).
for dep in libqt6widgets6 libgcc-s1 qt6-qpa-plugins libmpg123-0 libout123-0 mpg123 fonts-liberation \
           qt6-translations-l10n; do
  grep -Eq "(^|, )$dep( |,|$)" <<<"$info" || fail "Depends lacks $dep: $info"
done
[ "$(dpkg-deb -f "$deb" Package)" = kwillo ] || fail "package name"

root=$tmp/root
dpkg-deb -x "$deb" "$root"
for f in usr/lib/kwillo/kwillo usr/lib/kwillo/libmp3.so usr/lib/kwillo/kwillo.installed \
         usr/share/kwillo/pomoc.htm usr/share/applications/kwillo.desktop usr/share/man/man1/kwillo.1.gz \
         usr/share/doc/kwillo/copyright usr/share/doc/kwillo/changelog.gz; do
  [ -f "$root/$f" ] || fail "missing /$f"
done
# Installed-Size as dpkg counts it: each file in KiB rounded up, 1 KiB for a folder or a link.
size=$(find "$root" -mindepth 1 \( -type f -printf 'f %s\n' \) -o -printf 'o 0\n' |
       awk '{ kib += $1 == "f" ? int(($2 + 1023) / 1024) : 1 } END { print kib }')
[ "$(dpkg-deb -f "$deb" Installed-Size)" = "$size" ] || fail "Installed-Size $(dpkg-deb -f "$deb" Installed-Size), files $size KiB"
[ -x "$root/usr/lib/kwillo/kwillo" ] || fail "program not executable"
[ "$(readlink "$root/usr/bin/kwillo")" = ../lib/kwillo/kwillo ] || fail "/usr/bin/kwillo: $(readlink "$root/usr/bin/kwillo")"
# kwillo-cli beside the program, linked from /usr/bin, with its manual page; it runs from there.
cli=$root/usr/lib/kwillo/kwillo-cli
[ -x "$cli" ] || fail "kwillo-cli missing or not executable"
[ "$(readlink "$root/usr/bin/kwillo-cli")" = ../lib/kwillo/kwillo-cli ] ||
  fail "/usr/bin/kwillo-cli: $(readlink "$root/usr/bin/kwillo-cli")"
# Both pages in English as the default and in Polish under pl/, the build's version on each,
# rendered by man without a troff warning; the Polish ones keep their letters.
debversion=$(dpkg-deb -f "$deb" Version)
for page in kwillo kwillo-cli; do
  title=$(tr a-z A-Z <<<"$page" | sed 's/-/\\\\-/')
  for dir in man1 pl/man1; do
    man=$root/usr/share/man/$dir/$page.1.gz
    [ -f "$man" ] || fail "missing /usr/share/man/$dir/$page.1.gz"
    zcat "$man" | grep -q "^\.TH $title 1 \"[0-9-]*\" \"Kwillo $debversion\" " ||
      fail "$dir/$page.1.gz: $(zcat "$man" | grep '^\.TH')"
  done
  warnings=$(LC_ALL=C MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
  polish=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/pl/man1/$page.1.gz" 2>"$tmp/man.err")
  [ ! -s "$tmp/man.err" ] || fail "man pl $page: $(cat "$tmp/man.err")"
  grep -q 'ł' <<<"$polish" || fail "man pl $page lost its Polish letters"
done
version=$("$root/usr/bin/kwillo-cli" --version) || fail "kwillo-cli --version: exit status $?"
[ "$version" = "kwillo-cli $(dpkg-deb -f "$deb" Version | sed 's/-[^-]*$//')" ] || fail "kwillo-cli --version: $version"
# Names in Windows-1250 in the file, UTF-8 on the terminal, in the list's order.
printf '\xafaba\xecz\xec\r\nAla\xec\r\n' >"$tmp/cli.DAT"
listed=$("$root/usr/bin/kwillo-cli" --file "$tmp/cli.DAT" list) || fail "kwillo-cli list: exit status $?"
[ "$listed" = $'Ala\nŻaba' ] || fail "kwillo-cli list: $listed"
# The audio library is found beside the program (started through the link, $ORIGIN is still
# the program's real folder; ldd would take the link's).
ldd "$root/usr/lib/kwillo/kwillo" | grep -q "libmp3.so => $root/usr/lib/kwillo/libmp3.so" ||
  { ldd "$root/usr/lib/kwillo/kwillo" >&2; fail "libmp3.so not found beside the program"; }
# Every binary of the package is stripped of the compilers' notes, as Debian's own are.
for elf in kwillo kwillo-cli libmp3.so; do
  ! readelf -S "$root/usr/lib/kwillo/$elf" | grep -q '\.comment' || fail "$elf keeps its .comment section"
done
# No build folder leaks into the installed program.
! readelf -d "$root/usr/lib/kwillo/kwillo" | grep -E 'R(UN)?PATH' | grep -q "$build" || fail "RPATH names the build folder"

desktop=$root/usr/share/applications/kwillo.desktop
desktop-file-validate "$desktop" || fail "desktop entry"
grep -q '^Categories=.*Utility' "$desktop" || fail "category"
# English by default, Polish for a Polish desktop.
for key in Name Comment; do
  grep -Eq "^$key=[A-Za-z]" "$desktop" || fail "desktop entry has no $key"
done
grep -q '^Comment=Named text entries' "$desktop" || fail "desktop entry's Comment is not English"
grep -q '^Comment\[pl\]=Nazwane wpisy' "$desktop" || fail "desktop entry has no Polish Comment"
# The AppStream entry, for software centres: valid, and naming the launcher and both programs.
metainfo=$root/usr/share/metainfo/org.example.kwillo.metainfo.xml
[ -f "$metainfo" ] || fail "missing /usr/share/metainfo/org.example.kwillo.metainfo.xml"
# validate-tree also checks the entry against the launcher and icons installed beside it.
appstreamcli validate-tree --no-net --pedantic "$root" >"$tmp/appstream.log" 2>&1 ||
  { cat "$tmp/appstream.log" >&2; fail "appstreamcli validate-tree"; }
for want in '<launchable type="desktop-id">kwillo.desktop</launchable>' '<binary>kwillo</binary>' \
            '<binary>kwillo-cli</binary>' "<release version=\"$debversion\"" '<summary xml:lang="pl">' '<screenshot'; do
  grep -qF "$want" "$metainfo" || fail "metainfo lacks $want"
done
# The shell's completion of kwillo-cli, where bash-completion looks for it.
completion=$root/usr/share/bash-completion/completions/kwillo-cli
[ -f "$completion" ] || fail "missing bash completion of kwillo-cli"
# As installed, with the installed program: the commands after "kwillo-cli ".
offered=$(bash --norc -c 'source "$1" && COMP_WORDS=("$2" "") && COMP_CWORD=1 && _kwillo_cli; printf "%s\n" "${COMPREPLY[@]}"' \
          bash "$completion" "$root/usr/bin/kwillo-cli")
for command in list show find add edit rename delete export import; do
  grep -qx "$command" <<<"$offered" || fail "bash completion does not offer $command: $offered"
done
for n in 16 24 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${n}x$n/apps/kwillo.png
  [ -f "$icon" ] || fail "missing ${n}x$n icon"
  # width and height, big-endian, at bytes 16 to 23 of a PNG
  size=$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$size" = "${n}x$n" ] || fail "${n}x$n icon is $size"
done

# A fresh home; nothing of the caller's session may point elsewhere.
home=$tmp/home
mkdir -p "$home"
data=$home/.local/share/kwillo
export HOME=$home
unset XDG_DATA_HOME XDG_CONFIG_HOME
cd "$tmp"
"$root/usr/bin/kwillo" &
pid=$!

wid=
for _ in $(seq 600); do
  wid=$(xdotool search --onlyvisible --name '^Kwillo$' 2>/dev/null | head -n1) || true
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || fail "no visible window named Kwillo"
[ -d "$data" ] || fail "no data folder $data"

xdotool windowactivate --sync "$wid"
sleep 0.3
# The name field: _NAZWA at 96,8, 261x19; its "Nienazwany" is replaced by the name.
xdotool mousemove --window "$wid" 200 17 click 1
xdotool key Home shift+End
xdotool type --delay 50 'Pakiet'
xdotool mousemove --window "$wid" 200 200 click 1
xdotool type --delay 50 'z paczki'
xdotool key ctrl+z
printf 'Pakiet\xecz paczki\xec\r\n' >"$tmp/expected"
for _ in $(seq 600); do
  cmp -s "$data/Vorlyx.DAT" "$tmp/expected" && break
  sleep 0.1
done
cmp -s "$data/Vorlyx.DAT" "$tmp/expected" || { od -c "$data/Vorlyx.DAT" >&2; fail "data file after Ctrl+Z"; }

# The close button: _CLOSE at 596,3, 28x28; the settings go beside the data.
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
[ -f "$data/Vorlyx.INI" ] || fail "no settings file in $data"
# kwillo-cli finds the window's data file in the same home.
listed=$("$root/usr/bin/kwillo-cli" list) || fail "kwillo-cli list of the window's file: exit status $?"
[ "$listed" = Pakiet ] || fail "kwillo-cli list of the window's file: $listed"
left=$(find "$root" -name 'Vorlyx.*')
[ -z "$left" ] || fail "files beside the installed program: $left"
echo "PASS"
