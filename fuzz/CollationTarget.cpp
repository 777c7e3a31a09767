// The engine's NOCASE collation and LIKE, which compare every text the database holds, against a
// plain reference: decode, fold each code point, then compare the sequences or match the pattern
// by dynamic programming. Texts are any bytes, malformed UTF-8 included (a byte that starts no
// valid sequence stands for itself).

#include <QChar>
#include <QString>
#include <vector>

#include "FuzzTargets.h"
#include "core/db/Collation.h"

namespace orvex::fuzz {
namespace {

using Points = std::vector<char32_t>;

constexpr char32_t kBadByte = 0x200000;  // + the byte: as the collation reads a malformed byte

// UTF-8 by the book: shortest form only, no surrogates, nothing above U+10FFFF.
Points Decode(const QByteArray& bytes, bool& valid) {
    Points points;
    valid = true;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        int length = 0;  // of the sequence b begins; 0: it begins none
        char32_t c = b;
        if (b < 0x80) {
            length = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2, c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3, c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4, c = b & 0x07;
        }
        bool ok = length > 0 && i + length <= n;
        for (int k = 1; ok && k < length; ++k) {
            ok = (p[i + k] & 0xC0) == 0x80;
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        if (ok && length == 3) ok = c >= 0x800 && (c < 0xD800 || c > 0xDFFF);
        if (ok && length == 4) ok = c >= 0x10000 && c <= 0x10FFFF;
        if (!ok) {
            points.push_back(kBadByte + b);
            valid = false;
            ++i;
            continue;
        }
        points.push_back(c);
        i += length;
    }
    return points;
}

// Letter case aside, the apostrophe's forms (’ ʼ and the backquote) are one letter with '.
char32_t Fold(char32_t c) {
    if (c == U'\u2019' || c == U'\u02BC' || c == U'`') return U'\'';
    return c >= kBadByte ? c : QChar::toCaseFolded(c);
}

Points Folded(Points points) {
    for (char32_t& c : points) c = Fold(c);
    return points;
}

// LIKE by dynamic programming over the parsed pattern. A pattern that ends in its escape matches
// nothing.
bool ReferenceLike(const Points& pattern, const Points& text, char32_t escape) {
    enum Kind { Any, One, Literal };
    std::vector<std::pair<Kind, char32_t>> items;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char32_t p = pattern[i];
        if (escape != 0 && p == escape) {
            if (++i == pattern.size()) return false;
            items.push_back({Literal, Fold(pattern[i])});
        } else if (p == U'%') {
            items.push_back({Any, 0});
        } else if (p == U'_') {
            items.push_back({One, 0});
        } else {
            items.push_back({Literal, Fold(p)});
        }
    }
    // matched[j]: the items so far match the first j characters of the text.
    std::vector<char> matched(text.size() + 1, 0);
    matched[0] = 1;
    for (const auto& [kind, c] : items) {
        std::vector<char> next(text.size() + 1, 0);
        for (size_t j = 0; j <= text.size(); ++j) {
            if (kind == Any)
                next[j] = matched[j] || (j > 0 && next[j - 1]);
            else if (j > 0)
                next[j] = matched[j - 1] && (kind == One || Fold(text[j - 1]) == c);
        }
        matched.swap(next);
    }
    return matched[text.size()] != 0;
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

int Compare(const QByteArray& a, const QByteArray& b) {
    return Sign(CompareNoCase(a.constData(), int(a.size()), b.constData(), int(b.size())));
}

bool Like(const QByteArray& pattern, const QByteArray& text, char32_t escape) {
    return LikeMatch(pattern.constData(), int(pattern.size()), text.constData(), int(text.size()), escape);
}

// The pattern that matches exactly this text: every %, _ and escape preceded by the escape.
QByteArray Literally(const QByteArray& text) {
    QByteArray pattern;
    for (const char c : text) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern;
}

QString Shown(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' '));
}

}  // namespace

// The input: text a, NUL, text b, NUL, text c, NUL, an escape character (empty: none).
int FuzzCollation(const uint8_t* data, size_t size) {
    const QList<QByteArray> parts = SplitAtNul(data, size);
    const QByteArray a = parts.value(0);
    const QByteArray b = parts.value(1);
    const QByteArray c = parts.value(2);
    bool escapeValid = false;
    const Points escapePoints = Decode(parts.value(3), escapeValid);
    const char32_t escape = escapePoints.empty() ? 0 : escapePoints.front();
    bool aValid = false, bValid = false, cValid = false;
    const Points pa = Decode(a, aValid), pb = Decode(b, bValid), pc = Decode(c, cValid);
    const QString detail = Shown(a) + " / " + Shown(b);

    // The order: antisymmetric, transitive, equal exactly when the folded texts are equal.
    const int ab = Compare(a, b);
    Check(Compare(a, a) == 0, "a text equals itself", Shown(a));
    Check(ab == -Compare(b, a), "the order is antisymmetric", detail);
    Check((ab == 0) == (Folded(pa) == Folded(pb)), "equal exactly when equal but for letter case and the apostrophe's form", detail);
    const int bc = Compare(b, c);
    if (ab <= 0 && bc <= 0) Check(Compare(a, c) <= 0, "the order is transitive", detail + " / " + Shown(c));
    if (ab >= 0 && bc >= 0) Check(Compare(a, c) >= 0, "the order is transitive", detail + " / " + Shown(c));

    // "=" and LIKE agree; the two text forms agree.
    Check((ab == 0) == Like(Literally(a), b, U'\\'), "= agrees with LIKE", detail);
    if (aValid && bValid) {
        const QString qa = QString::fromUtf8(a), qb = QString::fromUtf8(b);
        Check(Sign(CompareNoCase(qa, qb)) == ab, "UTF-16 and UTF-8 compare alike", detail);
        Check(LikeMatch(qa, qb) == Like(a, b, 0), "UTF-16 and UTF-8 match alike", detail);
    }

    // LIKE against the reference, a as the pattern; bounded, as the engine bounds its patterns.
    if (pa.size() <= 300 && pb.size() <= 300) {
        Check(Like(a, b, 0) == ReferenceLike(pa, pb, 0), "LIKE matches as the reference", detail);
        if (escape != 0 && escape < kBadByte) {
            const QByteArray escapeText = QString::fromUcs4(&escape, 1).toUtf8();
            Check(Like(a, b, escape) == ReferenceLike(pa, pb, escape),
                  "LIKE ... ESCAPE matches as the reference", detail + " escape " + Shown(escapeText));
        }
    }
    return 0;
}

}  // namespace orvex::fuzz
