#pragma once

#include <QDate>
#include <QDateEdit>

namespace orvex {

// A date field that may hold no date: empty it shows nothing (a bound column stores NULL), Delete
// (or Backspace over the whole text) empties it, and its calendar opens on today's month, with
// today marked, instead of on the earliest date it accepts. Nothing is stored by merely opening the
// calendar: only a day picked there is.
class DateField : public QDateEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);

    bool IsEmpty() const { return date() == minimumDate(); }
    QDate Value() const { return IsEmpty() ? QDate() : date(); }  // invalid when empty
    void SetValue(const QDate& value);                            // an invalid date empties it

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace orvex
