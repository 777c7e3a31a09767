#!/usr/bin/env bash
# Fails when a file breaks the floors of src/: core/ holds no widget and includes nothing of another
# folder; widgets/ builds on core/ alone; only app/ (the shell) includes the main window. Prints each
# offending line as file:line: text. ORVEX_SRC checks another tree (the check's own test).
set -euo pipefail
cd "$(dirname "$0")/.."
src="${ORVEX_SRC:-src}"
if [ ! -d "$src/core" ]; then
    echo "check-floors: no $src/core" >&2
    exit 2
fi

# The QtWidgets classes, from the installed headers when they can be found; the usual ones otherwise.
widgets_dir=""
for d in "$(qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || true)/QtWidgets" \
         /usr/include/x86_64-linux-gnu/qt6/QtWidgets /usr/include/qt6/QtWidgets; do
    if [ -f "$d/QWidget" ]; then widgets_dir="$d"; break; fi
done
if [ -n "$widgets_dir" ]; then
    classes=$(find "$widgets_dir" -maxdepth 1 -type f -name 'Q[A-Z]*' ! -name '*.h' -printf '%f\n' | paste -sd '|')
else
    classes='QWidget|QDialog|QMainWindow|QApplication|QFrame|QLabel|QAbstractButton|QPushButton|QLineEdit|QComboBox|QMessageBox|QAbstractScrollArea|QAbstractItemView|QTableView|QTreeView|QListView'
fi

failed=0
report() {  # message; the offending lines come on stdin
    local message="$1" lines
    lines=$(cat)
    if [ -n "$lines" ]; then
        printf '%s\n' "$lines"
        echo "check-floors: $message" >&2
        failed=1
    fi
}

mapfile -t core < <(find "$src/core" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
report "a widget header in core/ (windows and their parts belong to app/, widgets/ or a subsystem)" \
    < <(grep -nHE "^\s*#\s*include\s*<(QtWidgets[/>]|(${classes})>)" "${core[@]}" || true)
report "a widget class in core/" \
    < <(grep -nHE "^\s*(class|struct)\s+[A-Za-z_][A-Za-z0-9_]*(\s+final)?\s*:[^;{]*\b(${classes})\b" "${core[@]}" || true)
report "core/ includes another folder (core/ is the ground floor)" \
    < <(grep -nHE '^\s*#\s*include\s*"' "${core[@]}" | grep -vE '#\s*include\s*"core/' || true)
if [ -f "$src/core/CMakeLists.txt" ]; then
    report "core/ adds files to the windows library" < <(grep -nH 'orvex_windows' "$src/core/CMakeLists.txt" || true)
fi

if [ -d "$src/widgets" ]; then
    mapfile -t widgets < <(find "$src/widgets" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
    if [ ${#widgets[@]} -gt 0 ]; then
        report "widgets/ includes a folder above core/" \
            < <(grep -nHE '^\s*#\s*include\s*"' "${widgets[@]}" | grep -vE '#\s*include\s*"(core|widgets)/' || true)
    fi
fi

mapfile -t others < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) ! -path "$src/app/*" | sort)
report "the main window included outside app/ (ask ctx.shell, core/Shell.h)" \
    < <(grep -nHE '^\s*#\s*include\s*"(app/)?TMainForm\.h"' "${others[@]}" || true)

exit $failed
