#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; only those missing.
set -eu
packages=(
  cmake g++ make pkg-config
  qt6-base-dev            # Qt 6 Widgets, Test, offscreen and xcb platforms
  libmpg123-dev           # libmpg123 (decoder) and libout123 (audio output), with pkg-config files
  mpg123                  # out123's output modules (pulse, alsa); the player the audio bench compares with
  pulseaudio pulseaudio-utils  # the audio tests' private sound server; pactl, parec
  xvfb xauth x11-utils openbox
  xdotool                 # finds and drives windows from scripts
  libxdamage-dev          # the start benchmark watches the X server paint the window
  at-spi2-core dbus-daemon  # a private accessibility bus: Qt sends accessibility events only with one
  desktop-file-utils      # checks the package's launcher entry
  fonts-liberation        # metric stand-in for Arial
  qt6-translations-l10n   # Qt's Polish texts for its file, font and colour dialogs (qtbase_pl.qm)
  dpkg-dev file           # the package's library dependencies: CPack runs file and dpkg-shlibdeps
  lintian                 # the package test checks the .deb with Debian's own checker
  man-db                  # the package test renders both languages' manual pages (man --warnings)
  appstream               # the package test checks its AppStream entry (appstreamcli validate)
  lame sox                # the test tone (tests/data) and the audio bench's music file
  clang libclang-rt-14-dev  # the fuzz build: clang, and libFuzzer with its sanitizer runtimes
  dosfstools fusefat      # the tests' FAT file system (no hard links, no name exchange); FUSE where the kernel has no vfat
  syncthing               # the sync test: two real instances on 127.0.0.1 make a real conflict copy
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}"
  echo "Run: sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}"
  exit 1
fi
echo "Installing: ${missing[*]}"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
