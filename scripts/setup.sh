#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test, run, fuzz and measure it.
# Idempotent: quiet and quick when everything is already there.
# --tests: only what scripts/test.sh needs (no clang and LLVM for the fuzzers, no benchmark library),
# which saves a new machine a few hundred megabytes of downloads.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-multimedia-dev
    libsqlite3-dev sqlite3
    libpq-dev postgresql-15
    libgtest-dev libgmock-dev googletest
    libkainjow-mustache-dev libxlsxwriter-dev libzip-dev libsodium-dev libssl-dev
    fonts-dejavu-core xvfb xauth poppler-utils zip
)
if [ "${1:-}" != "--tests" ]; then
    packages+=(clang libclang-rt-14-dev llvm libbenchmark-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
