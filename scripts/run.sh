#!/usr/bin/env bash
# Sets up, builds the program in its own optimised tree (build-release: Release, no sanitizers, no
# tests) and starts the staged program, build-release/stage/Orvex/Orvex. Arguments go to the program.
# The test command's tree (build/) is never used: it is built with the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DORVEX_SANITIZE=OFF -DORVEX_WERROR=OFF -DORVEX_BUILD_TESTS=OFF -DORVEX_BUILD_BENCH=OFF >/dev/null
cmake --build build-release -j "$(nproc)"
exec build-release/stage/Orvex/Orvex "$@"
