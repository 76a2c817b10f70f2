#!/usr/bin/env bash
# Configures and builds Velantoris into build/: every target (the application, the tests,
# the benchmarks), or only the targets named as arguments (scripts/build.sh velantoris).
set -euo pipefail
cd "$(dirname "$0")/.."
generator=()
command -v ninja >/dev/null && [ ! -f build/CMakeCache.txt ] && generator=(-G Ninja)
# Where ccache is installed, rebuilds (and checkouts side by side in one folder) share it.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  CCACHE_BASEDIR="$(cd .. && pwd)"
  export CCACHE_BASEDIR
  # Debug information would otherwise tie each object to its own checkout.
  export CCACHE_NOHASHDIR=1
fi
cmake -S . -B build "${generator[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build -j "$(nproc)" "${targets[@]}"
