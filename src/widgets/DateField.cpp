#include "widgets/DateField.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

#include "core/Prompt.h"

namespace orvex {

namespace {

bool IsSeparator(QChar c) {
    return c == u'.' || c == u',' || c == u'/' || c == u'-' || c == u' ';
}

constexpr int kLongestTyped = 10;  // "15.03.1980"

}  // namespace

DateField::DateField(QWidget* parent, bool mayBeEmpty) : QDateEdit(parent), m_mayBeEmpty(mayBeEmpty) {
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    if (mayBeEmpty) {
        // The day before the earliest date a user picks stands for "no date"; it shows as a blank.
        setMinimumDate(QDate(1899, 12, 31));
        setSpecialValueText(QStringLiteral(" "));
        setDate(minimumDate());
        setToolTip(QStringLiteral("Delete — очистити дату"));
    } else {
        setMinimumDate(QDate(1900, 1, 1));
        setDate(QDate::currentDate());
    }
    calendarWidget()->installEventFilter(this);
}

void DateField::SetValue(const QDate& value) {
    CancelTyping();
    if (!m_mayBeEmpty && !value.isValid()) return;
    setDate(value.isValid() && value > minimumDate() ? value : minimumDate());
}

std::optional<QDate> DateField::ReadTypedDate(const QString& text) {
    const QString trimmed = text.trimmed();
    QStringList parts;
    bool digitsOnly = !trimmed.isEmpty();
    for (const QChar c : trimmed) digitsOnly = digitsOnly && c.isDigit();
    if (digitsOnly && trimmed.size() == 8) {
        parts = {trimmed.left(2), trimmed.mid(2, 2), trimmed.mid(4)};
    } else {
        QString part;
        for (const QChar c : trimmed) {
            if (IsSeparator(c)) {
                parts.append(part);
                part.clear();
            } else {
                part += c;
            }
        }
        parts.append(part);
    }
    if (parts.size() != 3) return std::nullopt;
    for (const QString& part : parts)
        for (const QChar c : part)
            if (c < u'0' || c > u'9') return std::nullopt;
    // A two-digit year could be of either century: the year is always typed whole.
    if (parts[0].isEmpty() || parts[0].size() > 2 || parts[1].isEmpty() || parts[1].size() > 2 ||
        parts[2].size() != 4)
        return std::nullopt;
    const QDate date(parts[2].toInt(), parts[1].toInt(), parts[0].toInt());
    if (!date.isValid()) return std::nullopt;
    return date;
}

QString DateField::RefusalText(const QString& typed) {
    return QStringLiteral("\"%1\" не є датою. Введіть день, місяць і рік повністю, наприклад 15.03.1980.")
        .arg(typed);
}

void DateField::ShowTyped() {
    // The spin box must not read the text while it is being typed: it would take a part of it.
    const QSignalBlocker block(lineEdit());
    lineEdit()->setText(m_typed);
    lineEdit()->setCursorPosition(int(m_typed.size()));
}

void DateField::CancelTyping() {
    if (!m_typing) return;
    m_typing = false;
    m_typed.clear();
    lineEdit()->setValidator(m_validator);
    const QSignalBlocker block(this);
    setDate(date());  // shows the date held again
}

bool DateField::FinishTyping(bool messageLater) {
    if (!m_typing) return true;
    const QString typed = m_typed;
    CancelTyping();
    if (typed.trimmed().isEmpty()) {
        // Everything typed was taken back: an emptying, where the field may be empty.
        if (m_mayBeEmpty) setDate(minimumDate());
        return m_mayBeEmpty;
    }
    const std::optional<QDate> read = ReadTypedDate(typed);
    if (read && (m_mayBeEmpty ? *read > minimumDate() : *read >= minimumDate()) && *read <= maximumDate()) {
        setDate(*read);
        return true;
    }
    const QString text = RefusalText(typed);
    if (messageLater) {
        // The focus is on its way elsewhere; a message box in the middle of that confuses it.
        QTimer::singleShot(0, this, [text] { ShowWarning(text); });
    } else {
        ShowWarning(text);
    }
    return false;
}

void DateField::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QChar c = text.size() == 1 ? text[0] : QChar();
    const bool digit = plain && c.isDigit() && c.unicode() < 128;
    const bool separator = plain && IsSeparator(c);
    if (digit || (separator && m_typing)) {
        // The first digit starts a whole new date; the field keeps its old one until it is read.
        if (!m_typing) {
            m_typing = true;
            m_typed.clear();
            // The spin box's validator would mend the text as it is typed (31.02 into 28.02).
            m_validator = lineEdit()->validator();
            lineEdit()->setValidator(nullptr);
        }
        if (m_typed.size() < kLongestTyped) m_typed += digit ? c : QChar(u'.');
        ShowTyped();
        event->accept();
        return;
    }
    if (m_typing) {
        switch (event->key()) {
            case Qt::Key_Backspace:
                m_typed.chop(1);
                ShowTyped();
                event->accept();
                return;
            case Qt::Key_Escape:
                CancelTyping();
                event->accept();
                return;
            case Qt::Key_Delete:
                CancelTyping();
                break;  // empties the field below
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // A refused date keeps the dialog open: Enter must not accept it with the old one.
                if (!FinishTyping(false)) {
                    event->accept();
                    return;
                }
                break;
            default:
                if (!FinishTyping(false)) {
                    event->accept();
                    return;
                }
                break;
        }
    }
    if (separator || (plain && !text.isEmpty() && text[0].isPrint() && !digit)) {
        // Letters and stray separators change nothing: a date is typed in digits.
        event->accept();
        return;
    }
    const bool wholeSelected =
        !lineEdit()->text().isEmpty() && lineEdit()->selectedText() == lineEdit()->text();
    if (event->key() == Qt::Key_Delete || (event->key() == Qt::Key_Backspace && wholeSelected)) {
        if (m_mayBeEmpty) setDate(minimumDate());
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        // Taking back a digit of a shown date would leave a part of it: the date goes whole or stays.
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void DateField::focusOutEvent(QFocusEvent* event) {
    FinishTyping(true);
    QDateEdit::focusOutEvent(event);
}

void DateField::stepBy(int steps) {
    if (m_typing && !FinishTyping(false)) return;
    QDateEdit::stepBy(steps);
}

bool DateField::eventFilter(QObject* watched, QEvent* event) {
    auto* calendar = qobject_cast<QCalendarWidget*>(watched);
    if (calendar && event->type() == QEvent::Show) {
        CancelTyping();  // a day picked there replaces whatever was being typed
        if (IsEmpty() && m_mayBeEmpty) {
            // Marking today is not choosing it: the calendar's own signals would store it at once.
            const QSignalBlocker block(calendar);
            const QDate today = QDate::currentDate();
            calendar->setSelectedDate(today);
            calendar->setCurrentPage(today.year(), today.month());
        }
    }
    return QDateEdit::eventFilter(watched, event);
}

}  // namespace orvex
