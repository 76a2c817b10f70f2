#!/usr/bin/env bash
# Installs the Debian 12 packages Velantoris needs to build, run and test.
# Idempotent: does nothing when every package is already installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6
  qt6-l10n-tools qt6-translations-l10n
  libespeak-ng-dev espeak-ng-data espeak-ng
  libpulse-dev pulseaudio pulseaudio-utils
  libcurl4-openssl-dev libssl-dev
  xvfb xauth x11-utils imagemagick sox poppler-utils
  cups libcups2-dev printer-driver-cups-pdf
  fonts-dejavu-core
  openbox xdotool libxcb1-dev
  e2fsprogs btrfs-progs xfsprogs mount util-linux acl
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
