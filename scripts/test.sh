#!/usr/bin/env bash
# Sets up what the tests need, checks that no window file holds SQL, configures, builds (the Check
# build type, with AddressSanitizer and UBSan, warnings as errors) and runs every test. Exits non-zero
# on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --tests
scripts/check-windows-sql.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Check -DORVEX_SANITIZE=ON -DORVEX_WERROR=ON -DORVEX_BUILD_TESTS=ON
cmake --build build -j "$(nproc)"
cd build
ctest --output-on-failure -j "$(nproc)" "$@"
