#!/usr/bin/env bash
# Builds the Debian package build-package/orvex_<version>_amd64.deb from its own optimised tree
# (build-package: Release, no sanitizers, no tests) and checks it with lintian when lintian is
# installed (apt-get install lintian; the package is made without it). Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DORVEX_SANITIZE=OFF -DORVEX_WERROR=OFF -DORVEX_BUILD_TESTS=OFF -DORVEX_BUILD_BENCH=OFF >/dev/null
cmake --build build-package -j "$(nproc)"
rm -f build-package/orvex_*.deb
(cd build-package && cpack -G DEB >/dev/null)
deb=$(ls build-package/orvex_*_amd64.deb)

if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb"
else
    echo "lintian is not installed: the package was not checked" >&2
fi
echo "$deb"
