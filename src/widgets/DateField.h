#pragma once

#include <QDate>
#include <QDateEdit>
#include <optional>

class QValidator;

namespace orvex {

// A date field that may hold no date: empty it shows nothing (a bound column stores NULL), Delete
// (or Backspace over the whole text) empties it, and its calendar opens on today's month, with
// today marked, instead of on the earliest date it accepts. Nothing is stored by merely opening the
// calendar: only a day picked there is.
//
// A date typed with the keyboard is taken whole or not at all: the digits typed replace the whole
// text, and only when the typing ends (Enter, leaving the field) is the date read; one that cannot
// be read is refused with a message and the field keeps the date it had.
class DateField : public QDateEdit {
    Q_OBJECT
public:
    // mayBeEmpty false: a field that always holds a date (a payment's day); Delete leaves it be.
    explicit DateField(QWidget* parent = nullptr, bool mayBeEmpty = true);

    bool IsEmpty() const { return date() == minimumDate(); }
    QDate Value() const { return IsEmpty() ? QDate() : date(); }  // invalid when empty
    void SetValue(const QDate& value);                            // an invalid date empties it

    // A typed date: day, month and a four-digit year, separated by ".", ",", "/", "-" or a blank
    // ("15.03.1980", "5/3/1980"), or eight digits in a row ("15031980"); nothing for anything else.
    static std::optional<QDate> ReadTypedDate(const QString& text);
    // The refusal of a typed text that is no date.
    static QString RefusalText(const QString& typed);

    bool IsTyping() const { return m_typing; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void stepBy(int steps) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowTyped();
    // Ends the typing: the date read is set, or the message is shown (later, when the focus is
    // moving) and the old date kept. True when the typed date was taken.
    bool FinishTyping(bool messageLater);
    void CancelTyping();

    bool m_mayBeEmpty = true;
    bool m_typing = false;
    QString m_typed;
    const QValidator* m_validator = nullptr;  // the spin box's own, set aside while a date is typed
};

}  // namespace orvex
