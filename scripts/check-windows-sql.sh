#!/usr/bin/env bash
# Fails when a window file runs or holds SQL: statements belong to the logic libraries, which the windows
# call by name. The window files are every source the CMake lists add to orvex_windows (wherever it
# lives: src/app, src/widgets, a subsystem folder), and every T*.cpp/T*.h under src/ (the windows of
# the two programs of their own). Prints each offending line as file:line: text. Comments and the text
# of messages are not told apart; a window has no reason to write these words in upper case.
set -euo pipefail
cd "$(dirname "$0")/.."

# The sources named inside each `target_sources(orvex_windows ...)` of src/**/CMakeLists.txt, with the
# folder of that CMakeLists.txt in front.
windows_library_files() {
    find src -name CMakeLists.txt -print0 | sort -z | while IFS= read -r -d '' list; do
        awk -v dir="$(dirname "$list")" '
            /target_sources\(orvex_windows/ { inside = 1 }
            inside {
                line = $0
                sub(/#.*/, "", line)
                n = split(line, words, /[ \t()]+/)
                for (i = 1; i <= n; i++)
                    if (words[i] ~ /\.(cpp|h)$/) print dir "/" words[i]
                if (line ~ /\)/) inside = 0
            }' "$list"
    done
}

mapfile -t windows < <({ windows_library_files; find src -type f \( -name 'T*.cpp' -o -name 'T*.h' \); } | sort -u)
if [ ${#windows[@]} -eq 0 ]; then
    echo "check-windows-sql: no window files found under src/" >&2
    exit 2
fi
missing=0
for f in "${windows[@]}"; do
    if [ ! -f "$f" ]; then
        echo "check-windows-sql: $f is listed for orvex_windows but does not exist" >&2
        missing=1
    fi
done
[ "$missing" -eq 0 ] || exit 2

status=0
# Statements run on a database: db.Exec(…), ctx.db.Query(…), m_db->Exec(…) — the only classes with
# these members are the database and its server connection.
if grep -nHE '(\.|->)[[:space:]]*(Exec|Query)[[:space:]]*\(' "${windows[@]}"; then
    echo "check-windows-sql: a window runs a statement (call the logic library instead)" >&2
    status=1
fi
# The text of a statement or a piece of one: its keywords, a Jet-bracketed column, a condition on a
# table's column handed to a logic call.
keywords=0 fragments=0
grep -nHwE 'SELECT|INSERT|UPDATE|DELETE|WHERE|FROM|ORDER BY|GROUP BY|JOIN|VALUES' "${windows[@]}" || keywords=$?
grep -nHE '\[[a-z_]+\]\.\[[a-z_]+\]|"[a-z_]+\.[a-z_]+ *(<>|<=|>=|=|<|>| (NOT )?LIKE |IS )' "${windows[@]}" ||
    fragments=$?
[ "$keywords" -le 1 ] && [ "$fragments" -le 1 ] || exit 2
if [ "$keywords" -eq 0 ] || [ "$fragments" -eq 0 ]; then
    echo "check-windows-sql: SQL in window files (move the statements into the logic libraries)" >&2
    status=1
fi
# The floors of src/ are checked with the windows.
scripts/check-floors.sh || status=1
exit "$status"
