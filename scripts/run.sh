#!/usr/bin/env bash
# The run command: installs what is missing, builds the application alone (the test command
# builds the tests and benchmarks) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
# Without a display the application cannot start: say so before installing or building.
case "${QT_QPA_PLATFORM:-}" in
  offscreen*|minimal*|vnc*|eglfs*|linuxfb*) display=yes ;;
  *) [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] && display=yes || display=no ;;
esac
if [ "$display" = no ]; then
  echo "Velantoris is a desktop application and needs a graphical display, but neither" >&2
  echo "DISPLAY nor WAYLAND_DISPLAY is set. Start it from a desktop session, or under a" >&2
  echo "virtual display: xvfb-run -a scripts/run.sh" >&2
  exit 1
fi
bash scripts/install-deps.sh
bash scripts/build.sh velantoris
exec build/bin/velantoris
