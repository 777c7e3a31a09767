/*
 * Lists the fixed choices and table titles of the form 20 window, and moves F20Data between the
 * practice settings file and memory. Read loads the settings group once and looks up each key in
 * it. Write gathers the form's own keys into one change string and writes it with a single call.
 * Each staff row is kept as a comma list under F20T1–F20T8. Its first cell is always replaced by
 * the fixed row title, and the list is padded or cut to six cells.
 */
#include "reports/Form20Settings.h"

#include "core/Paths.h"
#include "core/Settings.h"
#include "templates/CommaList.h"

namespace orvex {
namespace {

QString StaffKey(int row) {
    // Row 0 gives "F20T1" and row 7 gives "F20T8".
    return QStringLiteral("F20T%1").arg(row + 1);
}

}  // namespace

const QStringList& Form20Regions() {
    // F20Data::region stores a position in this list, and the workbook looks the name up by it.
    // Inserting or reordering entries changes what stored values mean.
    static const QStringList regions = {
        QStringLiteral("АР Крим"),        QStringLiteral("Вінницька"),      QStringLiteral("Волинська"),
        QStringLiteral("Дніпропетровська"), QStringLiteral("Донецька"),     QStringLiteral("Житомирська"),
        QStringLiteral("Закарпатська"),   QStringLiteral("Запорізька"),     QStringLiteral("Івано-Франківська"),
        QStringLiteral("Київська"),       QStringLiteral("Кіровоградська"), QStringLiteral("Луганська"),
        QStringLiteral("Львівська"),      QStringLiteral("Миколаївська"),   QStringLiteral("Одеська"),
        QStringLiteral("Полтавська"),     QStringLiteral("Рівненська"),     QStringLiteral("Сумська"),
        QStringLiteral("Тернопільська"),  QStringLiteral("Харківська"),     QStringLiteral("Херсонська"),
        QStringLiteral("Хмельницька"),    QStringLiteral("Черкаська"),      QStringLiteral("Чернівецька"),
        QStringLiteral("Чернігівська"),
    };
    return regions;
}

const QStringList& Form20InstitutionTypes() {
    // Unlike region, the institution type is stored as its text, not as a position.
    static const QStringList types = {QStringLiteral("дільничний"), QStringLiteral("районний"),
                                      QStringLiteral("міський"), QStringLiteral("обласний")};
    return types;
}

const QStringList& Form20StaffRowTitles() {
    // These eight entries are in the order of the staff table. Read, Write and the workbook index
    // them 0–7.
    static const QStringList rows = {
        QStringLiteral("Стоматолог"),         QStringLiteral("Стоматолог-терапевт"),
        QStringLiteral("Стоматолог-хірург"),  QStringLiteral("Стоматолог-ортопед"),
        QStringLiteral("Стоматолог-ортодонт"), QStringLiteral("Стоматолог дитячий"),
        QStringLiteral("Середній мед. персонал"), QStringLiteral("в т.ч. зубні техніки"),
    };
    return rows;
}

const QStringList& Form20StaffColumnTitles() {
    // The first column holds the row title, and the other five hold the numbers stored in cells
    // 1–5.
    static const QStringList columns = {
        QStringLiteral("Найменування посади"), QStringLiteral("к-ть фіз. осіб"), QStringLiteral("вищої кат."),
        QStringLiteral("поршої кат."),         QStringLiteral("другої кат."),    QStringLiteral("пройшли курси"),
    };
    return columns;
}

F20Data F20Data::Read() {
    // The whole group is read once, and each getter below looks its key up in that text.
    const QString s = ReadSettingsGroup(PracticeSettingsPath(), QString());
    F20Data d;
    d.recipient = GetSettingText(QStringLiteral("F20KOMU"), s);
    d.sender = GetSettingText(QStringLiteral("F20KYM"), s);
    d.institutionType = GetSettingText(QStringLiteral("F20ZAKL"), s);
    d.region = GetSettingInt(QStringLiteral("F20OBL"), s);
    d.district = GetSettingText(QStringLiteral("F20REG"), s);
    d.place = GetSettingText(QStringLiteral("F20NP"), s);
    d.postalAddress = GetSettingText(QStringLiteral("F20POST"), s);
    d.hoursWorked = GetSettingInt(QStringLiteral("F20HW"), s);
    d.xrayUnits = GetSettingInt(QStringLiteral("F20RA"), s);
    for (int row = 0; row < 8; ++row) {
        QStringList cells = ParseCommaList(GetSettingText(StaffKey(row), s));
        // resize pads with empty strings or drops extra cells. For example, "x,3,1" becomes x, 3,
        // 1 and three empty cells, and then x is replaced by the row title.
        cells.resize(6);
        cells[0] = Form20StaffRowTitles()[row];
        d.staff.append(cells);
    }
    // These three are base settings. Write does not store them back.
    d.chairs = GetSettingInt(QStringLiteral("MAX_WORK_PLACES"), s);
    d.director = GetSettingText(QStringLiteral("DIRECTOR"), s);
    d.zaklad = GetSettingText(QStringLiteral("ZAKLAD"), s);
    return d;
}

void F20Data::Write() const {
    // Each AppendSetting adds one key to this text, so the file is written only once, at the end.
    QString changes;
    AppendSetting(QStringLiteral("F20KOMU"), recipient, changes);
    AppendSetting(QStringLiteral("F20KYM"), sender, changes);
    AppendSetting(QStringLiteral("F20ZAKL"), institutionType, changes);
    AppendSetting(QStringLiteral("F20OBL"), QString::number(region), changes);
    AppendSetting(QStringLiteral("F20REG"), district, changes);
    AppendSetting(QStringLiteral("F20NP"), place, changes);
    AppendSetting(QStringLiteral("F20POST"), postalAddress, changes);
    AppendSetting(QStringLiteral("F20HW"), QString::number(hoursWorked), changes);
    AppendSetting(QStringLiteral("F20RA"), QString::number(xrayUnits), changes);
    for (int row = 0; row < 8; ++row) {
        // value() gives an empty list for a missing row, so Write also works on a staff list with
        // fewer than eight rows.
        QStringList cells = staff.value(row);
        cells.resize(6);
        cells[0] = Form20StaffRowTitles()[row];
        AppendSetting(StaffKey(row), FormatCommaList(cells), changes);
    }
    WriteSettingsGroup(PracticeSettingsPath(), changes);
}

}  // namespace orvex
