#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (AddressSanitizer + UBSan) in build-libfuzzer/ and
# fuzzes each for the given number of seconds (60 by default), one after another, starting from its
# corpus in fuzz/corpus/. Ends with one line per target. Exits non-zero when any target crashed,
# tripped a sanitizer or broke a property; the input that did it is left in fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
seconds="${1:-60}"
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: scripts/fuzz.sh [seconds]" >&2; exit 2; }

scripts/setup.sh
tree="$root/build-libfuzzer"
cmake -S . -B "$tree" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DORVEX_SANITIZE=ON -DORVEX_BUILD_TESTS=OFF \
    -DORVEX_LIBFUZZER=ON >/dev/null
cmake --build "$tree" -j "$(nproc)" --target orvex_fuzzers

# The settings and menu targets write files, and each atomic write syncs to disk: keep them in memory.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS="abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
mkdir -p fuzz/findings "$tree/work"
summary=()
failed=0
for corpus in fuzz/corpus/*/; do
    name="$(basename "$corpus")"
    program="$tree/fuzz/fuzz_$name"
    work="$tree/work/$name"  # what the fuzzer adds to the corpus stays in the build tree
    log="$tree/work/$name.log"
    mkdir -p "$work"
    echo "Fuzzing $name for $seconds s"
    status=0
    # Run from the scratch folder: anything a target writes beside it stays there.
    (cd "$tree/work" && "$program" -max_total_time="$seconds" -print_final_stats=1 -timeout=20 \
        -rss_limit_mb=2048 -max_len=4096 -artifact_prefix="$root/fuzz/findings/$name-" \
        "$work" "$root/$corpus") >"$log" 2>&1 || status=$?
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1 || true)"
    [ -n "$runs" ] || runs="$(grep -o '^#[0-9]*' "$log" | tr -d '#' | tail -n 1 || true)"
    if [ "$status" -eq 0 ]; then
        summary+=("fuzz $name: ran ${seconds} s, ${runs:-0} executions, clean")
    else
        failed=1
        finding="$(grep -o 'Test unit written to [^ ]*' "$log" | tail -n 1 | sed 's/Test unit written to //' || true)"
        grep -E 'Broken property|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error' "$log" | head -n 5 || true
        summary+=("fuzz $name: FAILED after ${runs:-0} executions (log $log), reproducer ${finding:-none}")
    fi
done
printf '%s\n' "${summary[@]}"
exit "$failed"
