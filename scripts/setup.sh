#!/usr/bin/env bash
# Installs what the build and the tests need, when it is missing. Safe to run again.
set -euo pipefail
PACKAGES=(
  g++ cmake ninja-build ccache mold pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev
  libsqlite3-dev sqlite3 libboost-dev
  postgresql-15 postgresql-15-orafce libpq-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libqpdf-dev poppler-utils zlib1g-dev
  libxlsxwriter-dev python3-openpyxl
  fonts-dejavu-core fonts-liberation2 qt6-translations-l10n
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
