#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>

namespace orvex::fuzz {

// The parsers that read text from outside the program (statements with spliced texts, settings
// files, template lines, menus.cfg, date literals, texts compared in the database), each as one
// fuzz target. A target takes any bytes, must neither crash nor trip a sanitizer, and checks its
// own properties; a broken property ends the process through Fail(), so the fuzzer keeps the input.
using Target = int (*)(const uint8_t* data, size_t size);

struct NamedTarget {
    const char* name;  // also the folder of its corpus, fuzz/corpus/<name>
    Target run;
};

std::span<const NamedTarget> Targets();
const NamedTarget* FindTarget(const QString& name);

int FuzzJetSql(const uint8_t* data, size_t size);
int FuzzCollation(const uint8_t* data, size_t size);
int FuzzSettings(const uint8_t* data, size_t size);
int FuzzCommaList(const uint8_t* data, size_t size);
int FuzzQuickMenus(const uint8_t* data, size_t size);
int FuzzDates(const uint8_t* data, size_t size);

// Reports a broken property with what it was given, and aborts.
[[noreturn]] void Fail(const char* property, const QString& detail);
// The name of the input being replayed, shown by Fail(); the fuzzer leaves it empty.
void SetCurrentInput(const QString& name);

inline void Check(bool holds, const char* property, const QString& detail = {}) {
    if (!holds) Fail(property, detail);
}

// The parts of an input between NUL bytes (an input without one is one part).
QList<QByteArray> SplitAtNul(const uint8_t* data, size_t size);
// A text shown in a failure: quoted, control characters and non-ASCII as escapes.
QString Shown(const QString& text);

}  // namespace orvex::fuzz
