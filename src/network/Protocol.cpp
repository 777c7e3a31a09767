/*
 * Turns lock and notification messages into bytes and splits incoming bytes back into messages,
 * and keeps the server's lock table. Incoming bytes go through MessageReader::Read, which asks
 * Next for the message at each position. Next tries the five fixed words and then the four
 * structured forms, each matched against a fixed prefix, a twelve-digit token or a
 * letters-then-digits identifier. Every matcher reports Complete, Unfinished (the bytes end inside
 * a possible message) or None, and Read keeps an Unfinished tail for its next call.
 */
#include "network/Protocol.h"

#include <algorithm>

namespace orvex {
namespace {

const char* const kWords[] = {"cardrefresh", "nznrefresh", "vidvrefresh", "nagad", "menurefresh"};
const QByteArray kQuery = QByteArrayLiteral("check_block");
const QByteArray kTake = QByteArrayLiteral("add_block");
const QByteArray kRelease = QByteArrayLiteral("rem_block");
constexpr int kTokenLength = 12;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// How the bytes from a position on begin.
enum class Match { Complete, Unfinished, None };

struct Found {
    Match match = Match::None;
    int length = 0;
    Message message;
};

// `text` against a fixed part: the whole part there, the text ending inside it, or neither.
Match Fixed(QByteArrayView text, QByteArrayView part) {
    if (text.startsWith(part)) return Match::Complete;
    if (text.size() < part.size() && part.startsWith(text)) return Match::Unfinished;
    return Match::None;
}

// A token of twelve digits at `at`.
Match Token(QByteArrayView text, qsizetype at) {
    // Running out of bytes before twelve digits is Unfinished, so a token cut by a read waits for
    // the rest; any non-digit first makes it None.
    for (int i = 0; i < kTokenLength; ++i) {
        if (at + i >= text.size()) return Match::Unfinished;
        if (!IsDigit(text[at + i])) return Match::None;
    }
    return Match::Complete;
}

// An identifier at `at`: letters, then digits. Its length, 0 when there is none.
qsizetype Identifier(QByteArrayView text, qsizetype at) {
    // Either run may be empty: "p", "125" and "p125" all count, and only a byte that is neither a
    // letter nor a digit gives 0.
    qsizetype end = at;
    while (end < text.size() && IsLetter(text[end])) ++end;
    while (end < text.size() && IsDigit(text[end])) ++end;
    return end - at;
}

Found Fail(Match match) {
    Found f;
    f.match = match;
    return f;
}

// A message that ends with an identifier, after a prefix of `head` bytes.
Found WithIdentifier(QByteArrayView text, qsizetype head, Message message) {
    const qsizetype length = Identifier(text, head);
    // No identifier right at the end of the bytes may still arrive, so that case is Unfinished; a
    // foreign byte there is None. An identifier stopping at the end of the bytes is taken as
    // complete.
    if (length == 0) return Fail(head == text.size() ? Match::Unfinished : Match::None);
    // An identifier of more than 40 bytes makes the whole message None, and Read then drops its
    // first byte.
    if (length > MessageReader::kMaxIdentifier) return Fail(Match::None);
    message.identifier = QString::fromLatin1(text.sliced(head, length));
    Found f;
    f.match = Match::Complete;
    f.length = int(head + length);
    f.message = message;
    return f;
}

Found Query(QByteArrayView text) {
    const Match prefix = Fixed(text, kQuery);
    if (prefix != Match::Complete) return Fail(prefix);
    const Match token = Token(text, kQuery.size());
    if (token != Match::Complete) return Fail(token);
    Message m;
    m.kind = Message::LockQuery;
    m.token = QString::fromLatin1(text.sliced(kQuery.size(), kTokenLength));
    // The identifier starts after 11 + 12 bytes: "check_block040209050705p125" gives token
    // "040209050705", identifier "p125", length 27.
    return WithIdentifier(text, kQuery.size() + kTokenLength, m);
}

Found TakeOrRelease(QByteArrayView text, const QByteArray& prefix, Message::Kind kind) {
    const Match match = Fixed(text, prefix);
    if (match != Match::Complete) return Fail(match);
    Message m;
    m.kind = kind;
    return WithIdentifier(text, prefix.size(), m);
}

Found Answer(QByteArrayView text) {
    const Match token = Token(text, 0);
    if (token != Match::Complete) return Fail(token);
    const QByteArrayView rest = text.sliced(kTokenLength);
    Match best = Match::None;
    // The rest "y" or "n", or no rest at all, is Unfinished through one of the replies;
    // "040209050705no" gives locked false and length 14.
    for (const char* reply : {"yes", "no"}) {
        const Match m = Fixed(rest, QByteArrayView(reply));
        if (m == Match::Complete) {
            Found f;
            f.match = Match::Complete;
            f.length = int(kTokenLength + qstrlen(reply));
            f.message.kind = Message::LockAnswer;
            f.message.token = QString::fromLatin1(text.first(kTokenLength));
            f.message.locked = reply[0] == 'y';
            return f;
        }
        if (m == Match::Unfinished) best = m;
    }
    return Fail(best);
}

// The message the bytes begin with. The forms never begin alike once complete, so the first
// complete one is the one.
Found Next(QByteArrayView text) {
    Match best = Match::None;
    auto consider = [&best](const Found& f) {
        if (f.match == Match::Unfinished) best = Match::Unfinished;
        return f.match == Match::Complete;
    };
    for (const char* word : kWords) {
        const QByteArrayView w(word);
        const Match m = Fixed(text, w);
        if (m == Match::Complete) {
            Found f;
            f.match = m;
            f.length = int(w.size());
            f.message.kind = Message::Notification;
            f.message.word = QString::fromLatin1(w);
            return f;
        }
        if (m == Match::Unfinished) best = m;
    }
    // The four forms in the braced list are all evaluated before the loop; the first Complete one
    // is returned.
    for (const Found& f : {Query(text), TakeOrRelease(text, kTake, Message::LockTake),
                           TakeOrRelease(text, kRelease, Message::LockRelease), Answer(text)})
        if (consider(f)) return f;
    return Fail(best);
}

}  // namespace

QString RequestToken(const QDateTime& moment) {
    const QDate d = moment.date();
    const QTime t = moment.time();
    const int ms = t.msec();
    int tenths = ms / 100;
    const int rest = ms % 100;
    // Rounding of the milliseconds: 460 gives 5 tenths, 450 keeps 4 (even), 550 becomes 6 (odd),
    // and 999 reaches 10, which prints as "10". The year is not part of the token.
    if (rest > 50 || (rest == 50 && tenths % 2 == 1)) ++tenths;
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(d.month()) + two(d.day()) + two(t.hour()) + two(t.minute()) + two(t.second()) + two(tenths);
}

bool IsNotificationWord(const QString& text) {
    return std::any_of(std::begin(kWords), std::end(kWords),
                       [&text](const char* word) { return text == QLatin1StringView(word); });
}

QByteArray LockQueryMessage(const QString& token, const QString& identifier) {
    return kQuery + token.toLatin1() + identifier.toLatin1();
}

QByteArray LockTakeMessage(const QString& identifier) {
    return kTake + identifier.toLatin1();
}

QByteArray LockReleaseMessage(const QString& identifier) {
    return kRelease + identifier.toLatin1();
}

QByteArray LockAnswerMessage(const QString& token, bool locked) {
    return token.toLatin1() + (locked ? QByteArrayLiteral("yes") : QByteArrayLiteral("no"));
}

QList<Message> MessageReader::Read(const QByteArray& bytes) {
    m_pending.append(bytes);
    QList<Message> messages;
    const QByteArrayView text(m_pending);
    qsizetype at = 0;
    // The loop walks a view of m_pending, which stays unchanged until the consumed bytes are
    // removed after it.
    while (at < text.size()) {
        Found f = Next(text.sliced(at));
        // The Unfinished tail from `at` on stays in m_pending for the next read.
        if (f.match == Match::Unfinished) break;
        if (f.match == Match::None) {
            ++at;  // a byte that begins nothing known
            ++m_dropped;
            continue;
        }
        // The text keeps the exact bytes read, such as "nagad" out of a read of "nagadxx"; both x
        // bytes are then dropped one by one.
        f.message.text = text.sliced(at, f.length).toByteArray();
        messages.append(std::move(f.message));
        at += f.length;
    }
    m_pending.remove(0, at);
    // An unfinished message is never longer than a query's fixed part; more is garbage.
    if (m_pending.size() > kMaxPending) {
        m_dropped += m_pending.size();
        m_pending.clear();
    }
    return messages;
}

bool LockTable::Contains(const QString& identifier) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&identifier](const Entry& e) { return e.identifier == identifier; });
}

void LockTable::Take(const QString& identifier, Holder holder) {
    // A second Take of the same identifier keeps the first holder, so each identifier is listed at
    // most once.
    if (!Contains(identifier)) m_entries.append({identifier, holder});
}

void LockTable::Release(const QString& identifier) {
    m_entries.removeIf([&identifier](const Entry& e) { return e.identifier == identifier; });
}

int LockTable::ReleaseAllOf(Holder holder) {
    // removeIf gives the number removed, narrowed to int; for a holder that took nothing it is 0.
    return int(m_entries.removeIf([holder](const Entry& e) { return e.holder == holder; }));
}

QStringList LockTable::Identifiers() const {
    QStringList ids;
    for (const Entry& e : m_entries) ids.append(e.identifier);
    return ids;
}

}  // namespace orvex
