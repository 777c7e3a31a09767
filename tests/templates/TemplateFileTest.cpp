/*
 * Unit tests of the menu template format: splitting a line into level, caption and payload,
 * nesting lines into menu items by level, parsing and formatting diagnosis and treatment payloads,
 * the syntax and checking of report entries, and the TemplateTree model that the editors use. The
 * tree tests use a fixture with a temporary folder, so files written there disappear with each
 * test. Several tests run a table of cases through one function and compare with expected strings
 * built by the Shape and Dump helpers.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "core/Errors.h"
#include "core/TextFile.h"
#include "support/ProgramFolder.h"
#include "templates/TemplateFile.h"

namespace orvex {
namespace {

// Test literals are UTF-8, so each is converted with fromUtf8 to keep the Ukrainian text intact.
QStringList Lines(std::initializer_list<const char*> lines) {
    QStringList list;
    for (const char* line : lines) list.append(QString::fromUtf8(line));
    return list;
}

// "caption:tag" of every item, sub-items in brackets.
QString Shape(const QList<TemplateMenuItem>& items) {
    QStringList parts;
    for (const TemplateMenuItem& item : items) {
        QString part = item.caption + u':' + QString::number(item.tag);
        // Children are written recursively inside brackets, so "A:0[B:1[C:2]]" shows C nested in B
        // nested in A.
        if (!item.children.isEmpty()) part += u'[' + Shape(item.children) + u']';
        parts.append(part);
    }
    return parts.join(u' ');
}

TEST(TemplateFileTest, SplitsLinesIntoLevelCaptionAndPayload) {
    const struct {
        const char* line;
        int level;
        const char* caption;
        const char* payload;
    } cases[] = {
        {"0_Карієс_Біль від солодкого", 0, "Карієс", "Біль від солодкого"},
        {"2_A_b_c", 2, "A", "b_c"},  // the payload may hold "_"
        {"1_Лише текст", 1, "", "Лише текст"},  // no second "_": empty caption, the rest is payload
        {"_Пункт_текст", 0, "Пункт", "текст"},
        {"без підкреслень", 0, "", ""},
        {"0__", 0, "", ""},
    };
    for (const auto& c : cases) {
        const TemplateLine line = SplitTemplateLine(QString::fromUtf8(c.line));
        EXPECT_EQ(line.level, c.level) << c.line;
        EXPECT_EQ(line.caption, QString::fromUtf8(c.caption)) << c.line;
        EXPECT_EQ(line.payload, QString::fromUtf8(c.payload)) << c.line;
    }
    // TemplateLevel reports no level for a prefix that is not a number, while SplitTemplateLine
    // throws ConversionError on the same line.
    EXPECT_FALSE(TemplateLevel(QStringLiteral("x_A_b")));
    EXPECT_THROW(SplitTemplateLine(QStringLiteral("x_A_b")), ConversionError);
}

TEST(TemplateFileTest, MenuItemsNestByLevel) {
    const struct {
        std::initializer_list<const char*> lines;
        const char* shape;
        bool broken;
    } cases[] = {
        {{}, "", false},
        {{"0_A_a", "1_B_b", "2_C_c", "0_D_d"}, "A:0[B:1[C:2]] D:3", false},
        {{"0_A_a", "0_B_b", "1_C_c", "1_D_d"}, "A:0 B:1[C:2 D:3]", false},
        {{"0_A_a", "1_Лише текст"}, "A:0[:1]", false},
        // A first line of level 1 hides a later level-0 line and everything after it.
        {{"1_A_a", "1_B_b", "0_C_c", "1_D_d"}, "A:0 B:1", false},
        // A line deeper than its place is skipped, its deeper neighbours with it.
        {{"0_A_a", "2_B_b", "1_C_c", "0_D_d"}, "A:0[B:1] D:3", false},
        // A level that is not a number stops the build; what was built stays.
        {{"0_A_a", "1_B_b", "x_C_c", "0_D_d"}, "A:0[B:1]", true},
        {{"x_A_a"}, "", true},
    };
    for (const auto& c : cases) {
        QString error;
        // The error text is filled only for broken files; the items built before the bad line are
        // still returned.
        const QList<TemplateMenuItem> items = BuildTemplateItems(Lines(c.lines), &error);
        EXPECT_EQ(Shape(items), QString::fromUtf8(c.shape));
        EXPECT_EQ(!error.isEmpty(), c.broken) << c.shape;
    }
}

TEST(TemplateFileTest, DeepFilesDoNotOverflow) {
    QStringList lines;
    // Each line is one level deeper than the one before, so the 5000 lines form one chain under a
    // single top item; the build must handle that depth without running out of stack.
    for (int level = 0; level < 5000; ++level) lines.append(QString::number(level) + "_A_a");
    EXPECT_EQ(BuildTemplateItems(lines).size(), 1);
}

TEST(TemplateFileTest, DiagnosisPayloads) {
    const struct {
        const char* payload;
        const char* diagnosis;
        const char* complaints;
        const char* objective;
    } cases[] = {
        {"\"Гострий пульпіт\",\"Нічний біль\",-", "Гострий пульпіт", "Нічний біль", ""},
        {"Карієс,-,-", "Карієс", "", ""},
        {"\"Лише діагноз\"", "Лише діагноз", "", ""},  // too few elements: the rest empty
        {"", "", "", ""},
        {"\"Скол \"\"коронки\"\"\",-,\"a, b\"", "Скол \"коронки\"", "", "a, b"},
    };
    for (const auto& c : cases) {
        const DiagnosisTemplate d = ParseDiagnosis(QString::fromUtf8(c.payload));
        EXPECT_EQ(d.diagnosis, QString::fromUtf8(c.diagnosis)) << c.payload;
        EXPECT_EQ(d.complaints, QString::fromUtf8(c.complaints)) << c.payload;
        EXPECT_EQ(d.objective, QString::fromUtf8(c.objective)) << c.payload;
        // The round trip compares diagnosis and objective; complaints are read from the payload
        // above.
        const DiagnosisTemplate again = ParseDiagnosis(FormatDiagnosis(d));
        EXPECT_EQ(again.diagnosis, d.diagnosis);
        EXPECT_EQ(again.objective, d.objective);
    }
    // Empty complaints and objective are written as "-", the form ParseDiagnosis reads back as
    // empty.
    EXPECT_EQ(FormatDiagnosis({QStringLiteral("Карієс"), {}, {}}), "Карієс,-,-");
}

TEST(TemplateFileTest, TreatmentPayloads) {
    const struct {
        const char* payload;
        const char* description;
        const char* entries;
        qint64 kopecks;
    } cases[] = {
        {"Пломба,\"1,5x51\",40,1250", "Пломба", "1,5x51|40", 1250},
        {"\"Огляд порожнини рота\",0,0", "Огляд порожнини рота", "0", 0},
        {"\"Лише опис\"", "Лише опис", "", 0},  // too few elements: no entries, no price
        {"Опис,1250", "Опис", "", 0},
        {"Опис,9,ціна", "Опис", "9", 0},  // an unreadable price is none
        {"", "", "", 0},
    };
    for (const auto& c : cases) {
        const TreatmentTemplate t = ParseTreatment(QString::fromUtf8(c.payload));
        EXPECT_EQ(t.description, QString::fromUtf8(c.description)) << c.payload;
        EXPECT_EQ(t.entries.join(u'|'), QString::fromUtf8(c.entries)) << c.payload;
        EXPECT_EQ(t.priceKopecks, c.kopecks) << c.payload;
    }
    // As these cases show, an entry with a comma and a description with a space are written in
    // quotes, and a plain word is not.
    EXPECT_EQ(FormatTreatment({QStringLiteral("Пломба"), {QStringLiteral("1,5x51"), QStringLiteral("40")}, 1250}),
              "Пломба,\"1,5x51\",40,1250");
    // A treatment with no entries is written with a single "0" entry and price 0.
    EXPECT_EQ(FormatTreatment({QStringLiteral("Нове лікування"), {}, 0}), "\"Нове лікування\",0,0");

    // The prefix keeps the trailing "x", so the code is everything after it.
    EXPECT_EQ(SplitReportEntry(QStringLiteral("1,5x51")).prefix, "1,5x");
    EXPECT_EQ(SplitReportEntry(QStringLiteral("1,5x51")).code, "51");
    EXPECT_EQ(SplitReportEntry(QStringLiteral("12")).prefix, "");
    // The multiplier is written with a decimal comma; a multiplier of exactly 1 leaves the bare
    // code, and a whole number drops its fraction, so 3.0 gives "3x51".
    EXPECT_EQ(MakeReportEntry(2.5, QStringLiteral("40")), "2,5x40");
    EXPECT_EQ(MakeReportEntry(1.0, QStringLiteral("12")), "12");
    EXPECT_EQ(MakeReportEntry(3.0, QStringLiteral("51")), "3x51");
    EXPECT_EQ(MultiplierText(1.25), "1,25");
    // MultiplierText writes no trailing zeros.
    EXPECT_EQ(MultiplierText(0.1), "0,1");
}

// A report entry that a visit cannot count is named with its line when the menu is built, instead
// of being dropped from every visit without a word.
TEST(TemplateFileTest, UnreadableReportEntriesAreNamedWithTheirLine) {
    const struct {
        const char* entry;
        bool readable;
    } entries[] = {{"0", true},      {"", true},       {"12", true},     {"1,5x51", true}, {"1.5x51", true},
                   {"3x40", true},   {",x51", false},  {"1,,5x51", false}, {"абвx51", false}, {"x51", false},
                   {"1,5x", false},  {"1,5xабв", false}, {"п'ять", false}};
    for (const auto& e : entries)
        EXPECT_EQ(ReportEntryReadable(QString::fromUtf8(e.entry)), e.readable) << e.entry;

    const QStringList lines = {QStringLiteral("0_Пломби_Пломби,0,0"),
                               QStringLiteral("1_Світлова_Пломба,\"1,,5x51\",21,10000"),
                               QStringLiteral("1_Хімічна_Пломба,\"1,5x51\",20,9000"),
                               QStringLiteral("0_Огляд_Огляд,абвx40,0"),
                               QStringLiteral("0_Група_Стара,абвx40,0"),  // a node with children: never used
                               QStringLiteral("1_Чистка_Чистка,49,0")};
    EXPECT_EQ(CheckTreatmentLines(lines),
              "Рядок 2 файлу меню пошкоджено: \"1,,5x51\" не є пунктом звіту.\n"
              "Рядок 4 файлу меню пошкоджено: \"абвx40\" не є пунктом звіту.");
    // A file with nothing to report gives an empty string.
    EXPECT_EQ(CheckTreatmentLines({QStringLiteral("0_Огляд_Огляд,0,0")}), "");
}

class TemplateTreeTest : public ::testing::Test {
protected:
    QString File(const QString& name) const { return m_dir.filePath(name); }
    QString Folder() const { return m_dir.path(); }
    // Each node as level + caption + "=" + payload, in display order.
    static QString Dump(const TemplateTree& tree) { return tree.Lines().join(u'|'); }

    TemplateTree tree;

private:
    // QTemporaryDir removes the folder and its files when the fixture is destroyed.
    QTemporaryDir m_dir;
};

TEST_F(TemplateTreeTest, AnUntouchedTreeSavesTheSameBytes) {
    const QStringList lines = Lines({"0_Карієс_", "1_Середній_\"Карієс дентину\",-,\"Дефект, темний дентин\"",
                                     "1_Глибокий_a_b", "0_Пульпіт_x", "1_Гострий_\"Гострий пульпіт\",\"\"\"Нічний\"\" біль\",-"});
    // The file is written through WriteTextLines, whose bytes the save must then match.
    WriteTextLines(File(QStringLiteral("diag.mns")), lines);
    const QByteArray before = test::ReadFile(File(QStringLiteral("diag.mns")));
    // The upper-case name still finds "diag.mns", so the lookup ignores case.
    tree.LoadFile(TemplateFilePath(Folder(), QStringLiteral("DIAG.MNS")));
    EXPECT_EQ(tree.Lines(), lines);
    tree.SaveFile(File(QStringLiteral("diag.mns")));
    EXPECT_EQ(test::ReadFile(File(QStringLiteral("diag.mns"))), before);
    // Lines end with CR LF, and the save keeps those line ends.
    EXPECT_TRUE(before.endsWith("\r\n"));
}

TEST_F(TemplateTreeTest, FileNamesMatchWhateverTheCase) {
    WriteTextLines(File(QStringLiteral("Lik.mns")), {QStringLiteral("0_A_a,0,0")});
    // The path returned is the existing file's own spelling, "Lik.mns", whatever case was asked
    // for.
    EXPECT_EQ(TemplateFilePath(Folder(), QStringLiteral("lik.mns")), File(QStringLiteral("Lik.mns")));
    // When no file of that name exists, the folder and the name as given are joined.
    EXPECT_EQ(TemplateFilePath(Folder(), QStringLiteral("sk.mns")), File(QStringLiteral("sk.mns")));
    tree.LoadFile(File(QStringLiteral("sk.mns")));  // missing: an empty tree
    EXPECT_TRUE(tree.IsEmpty());
}

TEST_F(TemplateTreeTest, LoadingKeepsTheFileOrderWhateverTheLevels) {
    const struct {
        std::initializer_list<const char*> lines;
        const char* saved;
    } cases[] = {
        {{"0_A_a", "1_B_b", "2_C_c", "0_D_d"}, "0_A_a|1_B_b|2_C_c|0_D_d"},
        {{"1_A_a", "0_B_b", "1_C_c"}, "0_A_a|0_B_b|1_C_c"},
        {{"0_A_a", "2_B_b", "1_C_c", "3_D_d", "0_E_e"}, "0_A_a|1_B_b|1_C_c|2_D_d|0_E_e"},
        {{"0_A_a", "1_Лише текст"}, "0_A_a|1__Лише текст"},
    };
    for (const auto& c : cases) {
        tree.Load(Lines(c.lines));
        EXPECT_EQ(Dump(tree), QString::fromUtf8(c.saved));
        // Node i owns the payload of line i.
        QStringList payloads;
        for (const char* line : c.lines) payloads.append(TemplatePayload(QString::fromUtf8(line)));
        // Payloads() gives one payload per node in display order, so index i matches the file's
        // line i.
        EXPECT_EQ(tree.Payloads(), payloads);
    }
    // A level that is not a number makes Load throw ConversionError.
    EXPECT_THROW(tree.Load(Lines({"0_A_a", "y_B_b"})), ConversionError);
}

// Each step of an editing session, with the payloads in display order afterwards.
TEST_F(TemplateTreeTest, PayloadsMoveWithTheirNodes) {
    tree.Load(Lines({"0_A_a", "0_B_b", "1_C_c", "1_D_d", "0_E_e"}));
    using Node = TemplateTree::Node;
    // Nodes are found by caption, so the captions in this tree are all different.
    auto node = [&](const char* caption) -> Node* {
        for (Node* n : tree.Nodes())
            if (n->caption == QString::fromUtf8(caption)) return n;
        return nullptr;
    };
    const struct {
        const char* step;
        std::function<bool()> run;
        const char* after;
    } steps[] = {
        {"a node with children stays", [&] { return tree.MoveUp(node("B")) || tree.Remove(node("B")); },
         "0_A_a|0_B_b|1_C_c|1_D_d|0_E_e"},
        {"edit then move up", [&] { node("E")->payload = QStringLiteral("e2"); return tree.MoveUp(node("E")); },
         "0_A_a|0_E_e2|0_B_b|1_C_c|1_D_d"},
        {"down", [&] { return tree.MoveDown(node("A")); }, "0_E_e2|0_A_a|0_B_b|1_C_c|1_D_d"},
        {"into the next sibling", [&] { return tree.MoveInto(node("A")); }, "0_E_e2|0_B_b|1_A_a|1_C_c|1_D_d"},
        {"out of the parent", [&] { return tree.MoveOut(node("A")); }, "0_E_e2|0_A_a|0_B_b|1_C_c|1_D_d"},
        {"only a first child moves out", [&] { return tree.MoveOut(node("D")); }, "0_E_e2|0_A_a|0_B_b|1_C_c|1_D_d"},
        {"the last sibling does not go down", [&] { return tree.MoveDown(node("D")) || tree.MoveInto(node("D")); },
         "0_E_e2|0_A_a|0_B_b|1_C_c|1_D_d"},
        {"dropped before another node", [&] { return tree.MoveBefore(node("E"), node("D")); },
         "0_A_a|0_B_b|1_C_c|1_E_e2|1_D_d"},
        {"added and removed at once", [&] {
             Node* added = tree.AddChild(node("B"), QStringLiteral("Новий"), QStringLiteral("-,-,-"));
             return tree.Remove(added);
         },
         "0_A_a|0_B_b|1_C_c|1_E_e2|1_D_d"},
        {"removed", [&] { return tree.Remove(node("C")); }, "0_A_a|0_B_b|1_E_e2|1_D_d"},
        {"a sibling at the end", [&] { return tree.AddSibling(node("A"), QStringLiteral("F"), QStringLiteral("f")) != nullptr; },
         "0_A_a|0_B_b|1_E_e2|1_D_d|0_F_f"},
    };
    for (const auto& s : steps) {
        // The value a step returns is not checked; only the tree it leaves behind is compared.
        s.run();
        EXPECT_EQ(Dump(tree), QString::fromUtf8(s.after)) << s.step;
    }
    // An "_" in a caption would start the payload, so CleanCaption turns it into a space.
    EXPECT_EQ(TemplateTree::CleanCaption(QStringLiteral("A_B")), "A B");
    // OneLine removes line breaks, since each node must fit on one line of the file.
    EXPECT_EQ(TemplateTree::OneLine(QStringLiteral("a\r\nb")), "ab");
}

TEST_F(TemplateTreeTest, ButtonRules) {
    tree.Load(Lines({"0_A_a", "0_B_b", "1_C_c", "1_D_d"}));
    // Nodes() lists the nodes in display order, so n[3] is D, the second child of B.
    const QList<TemplateTree::Node*> n = tree.Nodes();
    // A: up no, down yes, into yes, out no; B has children: nothing; C: first child.
    EXPECT_FALSE(tree.CanMoveUp(n[0]));
    EXPECT_TRUE(tree.CanMoveDown(n[0]));
    // A can go into B because it has a next sibling.
    EXPECT_TRUE(tree.CanMoveInto(n[0]));
    EXPECT_FALSE(tree.CanMoveOut(n[0]));
    EXPECT_FALSE(tree.CanMoveUp(n[1]) || tree.CanMoveDown(n[1]) || tree.CanRemove(n[1]));
    EXPECT_TRUE(tree.CanMoveOut(n[2]));
    EXPECT_FALSE(tree.CanMoveOut(n[3]));
    // D can move up because C is a sibling above it, even though it cannot move out.
    EXPECT_TRUE(tree.CanMoveUp(n[3]));
    EXPECT_EQ(tree.Level(n[3]), 1);
    // IndexOf gives the node's place in display order, counting nodes at every level.
    EXPECT_EQ(tree.IndexOf(n[3]), 3);
}

}  // namespace
}  // namespace orvex
