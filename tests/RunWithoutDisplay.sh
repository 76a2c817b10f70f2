#!/bin/sh
# The run command without a display: it says so and stops before it installs or builds
# anything. The installer's and the build's tools are stand-ins that leave a mark when called.
set -u
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for tool in dpkg-query apt-get sudo cmake ninja make; do
  printf '#!/bin/sh\necho %s >> "%s/called"\nexit 1\n' "$tool" "$work" > "$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$work/bin:$PATH" \
  bash "$source_dir/scripts/run.sh" > "$work/out" 2>&1 || status=$?
fail=0
[ "$status" -ne 0 ] || { echo "FAIL: the run command succeeded without a display"; fail=1; }
grep -q "needs a graphical display" "$work/out" || { echo "FAIL: no word about the display:"; cat "$work/out"; fail=1; }
[ ! -e "$work/called" ] || { echo "FAIL: called before the display check:"; cat "$work/called"; fail=1; }
exit $fail
