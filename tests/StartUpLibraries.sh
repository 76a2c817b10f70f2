#!/bin/sh
# The libraries that the application loads at their first use (espeak-ng, libpulse, Qt's
# network module) are not needed by the executable, directly or through another library:
# otherwise the loader would bring them all in before the first window.
set -u
binary=$1
needed=$(ldd "$binary") || { echo "FAIL: ldd could not read $binary"; exit 1; }
late=$(printf '%s\n' "$needed" | grep -E 'libespeak-ng|libpulse|libQt6Network')
[ -z "$late" ] || { echo "FAIL: loaded with the program:"; printf '%s\n' "$late"; exit 1; }
exit 0
