#!/usr/bin/env bash
# Fails when a window file (src/**/T*.cpp and its header) holds SQL: statements belong to the logic libraries, which
# the windows call. Prints each offending line as file:line: text. Comments and the text of
# messages are not told apart; a window has no reason to write these words in upper case.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t windows < <(find src -type f \( -name 'T*.cpp' -o -name 'T*.h' \) | sort)
if [ ${#windows[@]} -eq 0 ]; then
    echo "check-windows-sql: no window files found under src/" >&2
    exit 2
fi

if grep -nHwE 'SELECT|INSERT|UPDATE|DELETE' "${windows[@]}"; then
    echo "check-windows-sql: SQL in window files (move the statements into the logic libraries)" >&2
    exit 1
fi

# The floors of src/ are checked with the windows.
scripts/check-floors.sh
