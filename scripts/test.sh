#!/usr/bin/env bash
# The test command: installs what is missing, builds, starts a sound server and a print
# server when none answers, runs every test with CTest, and stops the servers it started.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
source scripts/sound-server.sh
source scripts/print-server.sh
velantoris_start_sound_server
velantoris_start_print_server
trap 'velantoris_stop_print_server; velantoris_stop_sound_server' EXIT
cd build
ctest --output-on-failure -j "$(nproc)"
