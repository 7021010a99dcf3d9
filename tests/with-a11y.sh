#!/usr/bin/env bash
# Runs a command on a private session bus with the AT-SPI bus launcher on it, as a desktop with a
# screen reader has, and Qt's accessibility always on there: only then does Qt send accessibility
# events. Without dbus-run-session or the launcher the command runs as it is.
set -u
launcher=/usr/libexec/at-spi-bus-launcher
if ! command -v dbus-run-session >/dev/null || [ ! -x "$launcher" ]; then
  exec "$@"
fi
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
exec dbus-run-session -- bash -c '
  "$0" >/dev/null 2>&1 &
  launcher=$!
  "$@"
  status=$?
  kill $launcher 2>/dev/null
  wait
  exit $status' "$launcher" "$@"
