/*
 * Checks the menu files shipped in the program image's config folder against the template parser,
 * so a new installation starts with usable menus. Each of the four files must build without error,
 * contain sub-menus, survive a load and save through TemplateTree unchanged, and have at least a
 * set number of leaf items whose payloads fit that menu's form. Report codes in treatment entries
 * are checked against the codes listed in the install seed SQL. A second test pins the codes that
 * particular treatments must carry.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <functional>

#include "core/TextFile.h"
#include "support/ProgramFolder.h"
#include "templates/CommaList.h"
#include "templates/TemplateFile.h"

namespace orvex {
namespace {

// The name is appended to "/config/" under the test image folder, so only a bare file name is
// expected.
QStringList Shipped(const char* name) {
    return ReadTextLines(test::ImageFolder() + "/config/" + QString::fromLatin1(name));
}

// Walks the items depth first and calls each once per item without children, passing its tag,
// which the caller uses as an index into the file's lines; an item with children is never passed
// itself and is counted only through its leaves.
int Leaves(const QList<TemplateMenuItem>& items, const std::function<void(int tag)>& each) {
    int count = 0;
    for (const TemplateMenuItem& item : items) {
        if (item.children.isEmpty()) {
            each(item.tag);
            ++count;
        } else {
            count += Leaves(item.children, each);
        }
    }
    return count;
}

// The report codes the shipped database knows.
QSet<QString> CatalogueCodes() {
    // EXPECT rather than ASSERT, because this helper returns a value; if the open fails the text
    // is empty and the set comes back empty, which the check on code 51 in the test then catches.
    QFile seed(QStringLiteral(ORVEX_SOURCE_DIR "/resources/install/seed.sql"));
    EXPECT_TRUE(seed.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(seed.readAll());
    // Only the text before the first rooms insert is scanned, so numbers in later tables are not
    // taken for report codes; if that insert is absent, indexOf gives -1 and left(-1) keeps the
    // whole text.
    const QString f39 = text.left(text.indexOf(QStringLiteral("INSERT INTO rooms")));
    QSet<QString> codes;
    // Captures the digits right after an opening parenthesis and before the first comma, that is,
    // the first value of each inserted tuple; for "( 51, ..." the code is "51".
    static const QRegularExpression row(QStringLiteral("\\(\\s*(\\d+),"));
    for (auto it = row.globalMatch(f39); it.hasNext();) codes.insert(it.next().captured(1));
    return codes;
}

// A new installation has menus a surgery can work with on its first day: every file reads cleanly,
// nests into sub-menus, and every item's payload has the form its menu needs.
TEST(ShippedTemplatesTest, EveryMenuIsFullAndWellFormed) {
    // Each shipped file with the least number of leaf items it must offer.
    const struct {
        const char* file;
        int least;
    } files[] = {{"sk.mns", 30}, {"an.mns", 30}, {"diag.mns", 40}, {"lik.mns", 60}};
    const QSet<QString> codes = CatalogueCodes();
    // Guards the membership checks below: without a known code the catalogue was not read, and
    // every entry check would fail for that reason alone.
    ASSERT_TRUE(codes.contains(QStringLiteral("51")));
    for (const auto& f : files) {
        const QStringList lines = Shipped(f.file);
        QString error;
        const QList<TemplateMenuItem> items = BuildTemplateItems(lines, &error);
        EXPECT_TRUE(error.isEmpty()) << f.file;
        bool nested = false;
        // Nesting is counted as present when any top-level item has children.
        for (const TemplateMenuItem& item : items) nested = nested || !item.children.isEmpty();
        EXPECT_TRUE(nested) << f.file << " has sub-menus";
        TemplateTree tree;
        // Load renumbers levels to fit their place, so getting the same lines back means each file
        // is already in the form the editor writes.
        tree.Load(lines);
        EXPECT_EQ(tree.Lines(), lines) << f.file << " is saved as shipped";
        const int leaves = Leaves(items, [&](int tag) {
            const QString payload = TemplatePayload(lines[tag]);
            SCOPED_TRACE(lines[tag].toStdString());
            EXPECT_FALSE(TemplateCaption(lines[tag]).isEmpty());
            const QString file = QString::fromLatin1(f.file);
            // A diagnosis payload must have exactly three comma-list elements: diagnosis,
            // complaints and objective.
            if (file == "diag.mns") {
                EXPECT_EQ(ParseCommaList(payload).size(), 3);
                EXPECT_FALSE(ParseDiagnosis(payload).diagnosis.isEmpty());
            } else if (file == "lik.mns") {
                const TreatmentTemplate t = ParseTreatment(payload);
                EXPECT_GE(ParseCommaList(payload).size(), 3);
                EXPECT_FALSE(t.description.isEmpty());
                // Formatting the parsed treatment must give back the payload byte for byte, so the
                // editor rewrites untouched treatments as shipped.
                EXPECT_EQ(FormatTreatment(t), payload);
                for (const QString& entry : t.entries)
                    if (entry != "0") {
                        EXPECT_TRUE(codes.contains(SplitReportEntry(entry).code)) << entry.toStdString();
                        EXPECT_TRUE(ReportEntryReadable(entry)) << entry.toStdString();
                        // Written as the editor writes it: a multiplier of exactly 1 never is.
                        const ReportEntry parts = SplitReportEntry(entry);
                        const double multiplier =
                            parts.prefix.isEmpty() ? 1.0 : QString(parts.prefix).chopped(1).replace(u',', u'.').toDouble();
                        EXPECT_EQ(MakeReportEntry(multiplier, parts.code), entry) << entry.toStdString();
                    }
            } else {
                EXPECT_FALSE(payload.isEmpty());
            }
        });
        EXPECT_GE(leaves, f.least) << f.file;
    }
}

// The codes that tell the statutory forms what was done.
TEST(ShippedTemplatesTest, TreatmentsCarryTheirReportCodes) {
    const QStringList lines = Shipped("lik.mns");
    // Returns the entries of the first line with that caption; a missing caption records a failure
    // and gives an empty list, so each of its expected codes fails as well.
    auto entriesOf = [&](const QString& caption) {
        for (const QString& line : lines)
            if (TemplateCaption(line) == caption) return ParseTreatment(TemplatePayload(line)).entries;
        ADD_FAILURE() << caption.toStdString();
        return QStringList();
    };
    const struct {
        const char* caption;
        std::initializer_list<const char*> codes;
    } cases[] = {
        {"Пломба світлова, I клас", {"9", "21"}},
        {"Видалення постійного зуба", {"29", "30"}},
        {"Інфільтраційне", {"7"}},
        {"Коронка металокерамічна", {"63"}},
        {"Пульпіт, вітальна екстирпація", {"11", "15"}},
        {"Герметизація фісур", {"48"}},
    };
    for (const auto& c : cases) {
        QStringList found;
        // Only the code part of each entry is kept, so a multiplier such as "1,5x" does not hide
        // the code.
        for (const QString& entry : entriesOf(QString::fromUtf8(c.caption))) found.append(SplitReportEntry(entry).code);
        // Each listed code must be among the found ones; extra codes in the treatment are allowed.
        for (const char* code : c.codes) EXPECT_TRUE(found.contains(QString::fromLatin1(code))) << c.caption << " " << code;
    }
}

}  // namespace
}  // namespace orvex
