/*
 * Reads and writes two settings files through one key table per struct. Each table entry pairs a
 * key name with a pointer to a member, and the member's type decides how the stored text converts,
 * so a new key needs just one table line. Also reads and sets the card counter in the opt table,
 * and derives the next free card number from the highest patient number.
 */
#include "core/PracticeSettings.h"

#include <variant>

#include "core/Paths.h"
#include "core/Settings.h"
#include "core/db/Database.h"

namespace orvex {
namespace {

// A settings key and the member holding its value: a text as stored, a number, or a "1"/"0" switch.
template <typename S>
struct Key {
    const char* name;
    std::variant<QString S::*, int S::*, bool S::*> member;
};

// Merges the lambdas into one visitor, so std::visit calls the lambda whose parameter matches the
// member pointer the key holds.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

template <typename S, std::size_t N>
S ReadKeys(const QString& file, const Key<S> (&keys)[N]) {
    // All key names go into one "A;B;" list, so the whole group is read from the file in a single
    // call.
    QString names;
    for (const Key<S>& key : keys) names += QLatin1StringView(key.name) + u';';
    const QString stored = ReadSettingsGroup(file, names);
    S values;
    for (const Key<S>& key : keys) {
        const QString name = QString::fromLatin1(key.name);
        // A switch reads true only for exactly "1"; any other stored text gives false.
        std::visit(Overloaded{[&](QString S::*m) { values.*m = GetSettingText(name, stored); },
                              [&](int S::*m) { values.*m = GetSettingInt(name, stored); },
                              [&](bool S::*m) { values.*m = GetSettingText(name, stored) == u"1"; }},
                   key.member);
    }
    return values;
}

template <typename S, std::size_t N>
void WriteKeys(const QString& file, const S& values, const Key<S> (&keys)[N]) {
    QString changes;
    for (const Key<S>& key : keys) {
        const QString text = std::visit(
            Overloaded{[&](QString S::*m) { return values.*m; },
                       [&](int S::*m) { return QString::number(values.*m); },
                       [&](bool S::*m) { return values.*m ? QStringLiteral("1") : QStringLiteral("0"); }},
            key.member);
        // Changes for every key are gathered first and handed to WriteSettingsGroup in a single
        // call.
        AppendSetting(QString::fromLatin1(key.name), text, changes);
    }
    WriteSettingsGroup(file, changes);
}

// In the order the keys are written to a file that lacks them.
const Key<PracticeSettings> kPracticeKeys[] = {
    {"FORMULA_TYPE", &PracticeSettings::formulaType},
    {"MAX_WORK_PLACES", &PracticeSettings::maxWorkPlaces},
    {"DIRECTOR", &PracticeSettings::director},
    {"ZAKLAD", &PracticeSettings::zaklad},
    {"ZKPO", &PracticeSettings::zkpo},
    {"EDRPOU", &PracticeSettings::edrpou},
};

const Key<WorkstationOptions> kWorkstationKeys[] = {
    {"BACKUPPATH", &WorkstationOptions::backupPath},
    {"BACKUPCNT", &WorkstationOptions::backupCount},
    {"NETOPT", &WorkstationOptions::netOpt},
};

}  // namespace

PracticeSettings PracticeSettings::Read() {
    return ReadKeys(PracticeSettingsPath(), kPracticeKeys);
}

void PracticeSettings::Write() const {
    WriteKeys(PracticeSettingsPath(), *this, kPracticeKeys);
}

WorkstationOptions WorkstationOptions::Read() {
    return ReadKeys(WorkstationSettingsPath(), kWorkstationKeys);
}

void WorkstationOptions::Write() const {
    WriteKeys(WorkstationSettingsPath(), *this, kWorkstationKeys);
}

std::optional<qlonglong> CardCounter(Database& db) {
    const Rows opt = db.Query(QStringLiteral("SELECT cn FROM opt"));
    if (opt.Count() == 0 || opt.Value(0, 0).isNull()) return std::nullopt;
    return opt.Value(0, 0).toLongLong();
}

void SetCardCounter(Database& db, qlonglong next) {
    // The write is skipped for a value below 1 or one equal to the counter. When the counter is
    // missing, the optional never equals a number, so the update still runs.
    if (next < 1 || CardCounter(db) == next) return;
    db.Exec(QStringLiteral("UPDATE opt SET cn=") + QString::number(next));
}

qlonglong NextFreeCardNumber(Database& db) {
    // Over an empty patient table max gives null, which converts to 0, so the answer is 1; the
    // Count check covers a result with no row.
    const Rows max = db.Query(QStringLiteral("SELECT max([pac].[pid]) FROM [pac]"));
    return (max.Count() > 0 ? max.Value(0, 0).toLongLong() : 0) + 1;
}

}  // namespace orvex
