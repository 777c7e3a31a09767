/*
 * Keeps the table of named fuzz targets and finds one by name, and gives every target the same
 * helpers. Fail prints the broken property, its detail and the name of the input being replayed,
 * then aborts. The other helpers split an input at NUL bytes and quote a text for a failure
 * report.
 */
#include "FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

namespace orvex::fuzz {
namespace {

constexpr NamedTarget kTargets[] = {
    {"jetsql", FuzzJetSql},       {"collation", FuzzCollation},   {"settings", FuzzSettings},
    {"commalist", FuzzCommaList}, {"quickmenus", FuzzQuickMenus}, {"dates", FuzzDates},
};

// A function-local static that SetCurrentInput writes and Fail reads.
QString& CurrentInput() {
    static QString name;
    return name;
}

}  // namespace

std::span<const NamedTarget> Targets() {
    return kTargets;
}

const NamedTarget* FindTarget(const QString& name) {
    for (const NamedTarget& target : kTargets)
        if (name == QLatin1StringView(target.name)) return &target;
    return nullptr;
}

void Fail(const char* property, const QString& detail) {
    std::fprintf(stderr, "\nBroken property: %s\n", property);
    if (!detail.isEmpty()) std::fprintf(stderr, "%s\n", detail.toUtf8().constData());
    if (!CurrentInput().isEmpty()) std::fprintf(stderr, "Input: %s\n", CurrentInput().toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

void SetCurrentInput(const QString& name) {
    CurrentInput() = name;
}

QList<QByteArray> SplitAtNul(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
}

QString Shown(const QString& text) {
    QString shown = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'\\')
            shown += c;
        else
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
    }
    return shown + u'"';
}

}  // namespace orvex::fuzz
