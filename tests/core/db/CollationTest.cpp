/*
 * Checks the program's case-insensitive text comparison, CompareNoCase, and its LIKE matcher,
 * LikeMatch, through both overloads: QString, and UTF-8 byte ranges with explicit lengths. One
 * test sorts a fixed list of names and expects the order QCollator gives for Ukrainian once the
 * apostrophe's forms are made one. Other tests check single pairs and their reversals,
 * antisymmetry, and that equality means equal case-folded text. Further tests check that equality
 * agrees with LIKE without wildcards, that malformed UTF-8 compares by its bytes, and how
 * wildcards and escape characters match.
 */
#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cstring>

#include "core/db/Collation.h"

namespace orvex {
namespace {

// Reduces a comparison result to -1, 0 or 1, so the tests compare signs rather than magnitudes;
// for example Sign(7) is 1 and Sign(-3) is -1.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

// Case folded, with the apostrophe's forms as one.
QString Folded(const QString& s) {
    QString folded = s.toCaseFolded();
    // The backtick, U+2019 and U+02BC each become an ASCII apostrophe, so Folded equal texts are
    // exactly the pairs the total-order test expects CompareNoCase to call equal.
    for (const QChar form : {QChar(u'`'), QChar(u'\u2019'), QChar(u'\u02BC')}) folded.replace(form, u'\'');
    return folded;
}

// Calls the byte-range overload on the UTF-8 encodings, so every check can be run against both
// overloads with the same QString inputs.
int CompareUtf8(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    return CompareNoCase(x.constData(), int(x.size()), y.constData(), int(y.size()));
}

// Listed out of order on purpose; the Ukrainian letters that code point order misplaces (Ґ, Є, І,
// Ї) appear beside their neighbours, with apostrophes, hyphens and blanks where names have them.
const QStringList kNames = {
    "Ющенко Віктор",
    "Ґудзь Остап",
    "Гуцул Марко",
    "Їжакевич Лука",
    "Іваненко Іван",
    "Йосипенко Дарина",
    "Ищенко Карина",
    "Євтушенко Петро",
    "Ємець Олена",
    "Дем`ян Ігор",
    "Дем'яненко Ольга",
    "Демченко Анна",
    "Петренко-Іваненко Ганна",
    "Петренко Іван",
    "Петренков Роман",
    "Яковенко Тарас",
    "Ярема Степан",
    "Щербак Віра",
    "Шевченко Тарас",
    "Чорновол Юрій",
    "Ьоган Тест",
    "Цимбал Петро",
    "Бойко Марія",
    "Андрущенко Анна",
    "Абрамович Ілля",
    "Коваль Ярослав",
    "Коваль Олег",
    "Ковальчук Ірина",
    "Зінченко Тетяна",
    "Ївга Іванівна",
    "Ґалаган Олена",
    "Гаврилюк Ольга",
    "Smith John",
    "Ільченко Ґанна",
    "Іл'юк Віра",
    "Єрмак Ілько",
};

// The expected order comes from QCollator with every apostrophe form unified first; both overloads
// must sort the list into exactly that order.
TEST(CollationTest, SortsUkrainianNamesAsTheUkrainianCollator) {
    QCollator collator(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    QStringList expected = kNames;
    // The apostrophe's forms are one letter here, where ICU tells them apart.
    const auto oneApostrophe = [](QString s) {
        for (const QChar form : {QChar(u'`'), QChar(u'\u2019'), QChar(u'\u02BC')}) s.replace(form, u'\'');
        return s;
    };
    std::sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
        return collator.compare(oneApostrophe(a), oneApostrophe(b)) < 0;
    });
    QStringList byString = kNames;
    std::sort(byString.begin(), byString.end(),
              [](const QString& a, const QString& b) { return CompareNoCase(a, b) < 0; });
    QStringList byUtf8 = kNames;
    std::sort(byUtf8.begin(), byUtf8.end(),
              [](const QString& a, const QString& b) { return CompareUtf8(a, b) < 0; });
    // On failure the whole sorted list is printed, one name per line, so the misplaced name can be
    // seen in context.
    EXPECT_EQ(byString, expected) << byString.join(u'\n').toStdString();
    EXPECT_EQ(byUtf8, expected);
}

// Each row gives the expected sign of a against b. The alphabet rows fix the Ukrainian order: Г
// before Ґ before Д, Е before Є, И before І before Ї before Й. Other rows put digits before
// letters, the empty text before any text, a blank before a hyphen ("Коваль Я" before "Коваль-Я")
// and Cyrillic before Latin ("Ян" before "Zed"). Case is ignored, but "Éric" against "Eric" is 1,
// because an accent is not dropped.
TEST(CollationTest, IgnoresCaseOfUkrainianAndLatinLettersOnly) {
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Ґанна", "ґАННА", 0},    {"Євген", "єВГЕН", 0},  {"Іван", "іВАН", 0}, {"Їжак", "їЖАК", 0},
        {"Йосип", "йОСИП", 0},    {"Smith", "sMITH", 0},  {"ЬЮЯ", "ьюя", 0},   {"Ёж", "ёЖ", 0},
        {"Гена", "Ґена", -1},     {"Ґена", "Дена", -1},   {"Ева", "Єва", -1},  {"Єва", "Жва", -1},
        {"Ива", "Іва", -1},       {"Іва", "Їва", -1},     {"Їва", "Йва", -1},  {"Щука", "Ьюка", -1},
        {"Ьюка", "Юка", -1},      {"Ёж", "Єж", -1},       {"Ел", "Ёж", -1},    {"Ша", "Ъа", -1},
        {"Ян", "Zed", -1},        {"Іван", "Іванов", -1}, {"", "а", -1},       {"Коваль Я", "Коваль-Я", -1},
        {"9", "А", -1},           {"Éric", "Eric", 1},    {"é", "É", 0},
        // The apostrophe's forms are one letter: typed ', stored ’, ʼ or the program's own `.
        {"Дем'ян", "Дем`ян", 0},  {"Дем'ян", "Дем’ян", 0}, {"Демʼян", "ДЕМ`ЯН", 0},
        {"Дем'ян", "Дем'янов", -1}, {"Дем`ян", "Дема", -1},
    };
    for (const auto& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        EXPECT_EQ(Sign(CompareNoCase(a, b)), c.sign) << c.a << " / " << c.b;
        // Swapping the arguments must flip the sign, which catches comparisons that treat their
        // two sides differently.
        EXPECT_EQ(Sign(CompareNoCase(b, a)), -c.sign) << c.b << " / " << c.a;
        EXPECT_EQ(Sign(CompareUtf8(a, b)), c.sign) << c.a << " / " << c.b;
    }
}

// Equal exactly when the texts differ in letter case only; otherwise an order both ways agree on.
TEST(CollationTest, IsATotalOrderConsistentWithItsEquality) {
    // Each name is tested as written, upper-cased and lower-cased, together with edge texts:
    // empty, a blank, a no-break space, a lone U+2019, a character outside the BMP (a surrogate
    // pair in QString, four bytes in UTF-8) and Ґ followed by a combining accent. Every ordered
    // pair is compared.
    QStringList texts = kNames;
    for (const QString& name : kNames) texts << name.toUpper() << name.toLower();
    texts << ""
          << " "
          << "a"
          << "A"
          << "\u00a0"
          << "\u2019"
          << "\U0001F600"
          << "\u0491\u0301";
    for (const QString& a : texts) {
        for (const QString& b : texts) {
            const int ab = Sign(CompareNoCase(a, b));
            ASSERT_EQ(ab, -Sign(CompareNoCase(b, a))) << a.toStdString() << " / " << b.toStdString();
            // Two texts are equal exactly when their Folded forms are equal, so the comparison
            // never merges texts that Folded keeps apart, nor splits texts that Folded unites.
            ASSERT_EQ(ab == 0, Folded(a) == Folded(b))
                << a.toStdString() << " / " << b.toStdString();
            ASSERT_EQ(ab, Sign(CompareUtf8(a, b)));
        }
    }
}

// "=" and LIKE without wildcards say the same of every pair, or a search finds a patient whom the
// list, compared with "=", does not have. The compatibility letters (the long s, the Kelvin sign,
// the old Cyrillic letter shapes) weigh as the letters they fold to.
TEST(CollationTest, EqualityAgreesWithLike) {
    // Each pair must compare equal: the long s, the Kelvin sign and the compatibility Cyrillic
    // letters weigh as the letters listed beside them.
    const struct {
        const char* a;
        const char* b;
    } equal[] = {
        {"Miſs", "MISS"}, {"\u212A", "k"}, {"\u212Aоваль", "Kоваль"}, {"\u1C80", "В"},
        {"\u1C81", "д"},  {"\u1C82", "О"}, {"\u1C83", "с"},           {"\u1C84", "Т"},
        {"\u1C85", "т"},  {"\u1C86", "Ъ"}, {"\u1C87", "ѣ"},           {"\u1C88", "\uA64A"},
    };
    // Extra texts with tricky case folding (s, ß, capital sharp s, the micro sign, Greek mu, ѣ)
    // join the pairs, so every pair among all of them is checked.
    QStringList texts = {"", "s", "ß", "ẞ", "µ", "μ", "Коваль", "Ґ", "л", "\u0463"};
    for (const auto& c : equal) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        EXPECT_EQ(CompareNoCase(a, b), 0) << c.a << " / " << c.b;
        EXPECT_EQ(CompareUtf8(a, b), 0) << c.a << " / " << c.b;
        texts << a << b;
    }
    for (const QString& a : texts) {
        for (const QString& b : texts) {
            // The first argument serves as the pattern; none of these texts holds % or _, so LIKE
            // here reduces to a case-insensitive equality test.
            const bool like = LikeMatch(a, b);
            EXPECT_EQ(CompareNoCase(a, b) == 0, like) << a.toStdString() << " / " << b.toStdString();
            EXPECT_EQ(CompareUtf8(a, b) == 0, like) << a.toStdString() << " / " << b.toStdString();
        }
    }
    // Where they sort among their neighbours.
    EXPECT_LT(CompareNoCase(QStringLiteral("\u1C80"), QStringLiteral("Ґ")), 0);
    // The Kelvin sign sorts after л, as the Latin k it weighs as does, since Latin letters come
    // after Cyrillic.
    EXPECT_GT(CompareNoCase(QStringLiteral("\u212A"), QStringLiteral("л")), 0);
}

// The inputs are truncated or invalid sequences: lone 0xFF and 0xFE, lead bytes with missing
// continuation bytes, and a stray continuation byte after 'a'. Lengths are passed explicitly. Two
// texts must be equal only when their bytes are identical, so malformed bytes never collapse into
// one another.
TEST(CollationTest, MalformedUtf8ComparesWithoutReadingPastTheEnd) {
    const char* texts[] = {"\xff", "\xfe", "\xd0", "\xd0\x90", "\xe2\x82", "\xf0\x9f\x98", "a\x80", "a"};
    for (const char* a : texts) {
        for (const char* b : texts) {
            const int ab = CompareNoCase(a, int(strlen(a)), b, int(strlen(b)));
            EXPECT_EQ(Sign(ab), -Sign(CompareNoCase(b, int(strlen(b)), a, int(strlen(a)))));
            EXPECT_EQ(ab == 0, strcmp(a, b) == 0) << a << " / " << b;
        }
    }
}

// An escape of 0 means the pattern has no escape character. The escape may be a non-ASCII letter:
// with ф as escape, "ф%" matches a literal "%", and "фф" matches "Ф" because an escaped escape is
// a literal that still ignores case. A trailing escape with nothing after it matches nothing.
// "%a%a%a%b" against twenty a's must fail, because the text holds no b.
TEST(CollationTest, LikeMatchesWildcardsAndIgnoresCase) {
    const struct {
        const char* pattern;
        const char* text;
        bool match;
        char32_t escape = 0;
    } cases[] = {
        {"%іва%", "ІВАНЕНКО", true},
        {"ІВА%", "іваненко", true},
        {"%ґ%", "ҐАЛАГАН", true},
        {"%Є%", "єва", true},
        {"%ї", "КИЇ", true},
        {"_ван", "Іван", true},
        {"__ан", "Іван", true},
        {"___ан", "Іван", false},
        {"Іван", "Іванов", false},
        {"Іван", "іван", true},
        {"%", "", true},
        {"", "", true},
        {"_", "", false},
        {"", "а", false},
        {"%%", "abc", true},
        {"a%b%c", "aXbYc", true},
        {"a%b%c", "aXbY", false},
        {"%aab", "aaab", true},
        {"%a%a%a%b", "aaaaaaaaaaaaaaaaaaaa", false},
        {"Smith", "SMITH", true},
        {"%'%", "Дем'ян", true},
        {"%`%", "Дем'ян", true},
        {"дем'ян", "Дем’ян", true},
        {"%ʼ%", "Дем`ян", true},
        {"Дем'%", "Демʼяненко", true},
        {"Дем'ян", "Демян", false},
        {"%ян", "Дем`ян", true},
        {"100\\%", "100%", true, U'\\'},
        {"100\\%", "1000", false, U'\\'},
        {"a\\_c", "abc", false, U'\\'},
        {"a\\_c", "a_c", true, U'\\'},
        {"a\\", "a", false, U'\\'},
        {"%\\%", "50%", true, U'\\'},
        {"ф%", "%", true, U'ф'},
        {"фф", "Ф", true, U'ф'},
        {"%\xff%", "a\xff", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LikeMatch(c.pattern, int(strlen(c.pattern)), c.text, int(strlen(c.text)), c.escape),
                  c.match)
            << c.pattern << " LIKE " << c.text;
        // The QString overload takes no escape, so it is checked only on rows without one whose
        // pattern survives a UTF-8 round trip; this skips the "\xff" pattern, which decoding would
        // change.
        if (c.escape == 0 && QString::fromUtf8(c.pattern).toUtf8() == c.pattern) {
            EXPECT_EQ(LikeMatch(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text)), c.match)
                << c.pattern << " LIKE " << c.text;
        }
    }
}

}  // namespace
}  // namespace orvex
