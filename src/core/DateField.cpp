#include "core/DateField.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace orvex {

DateField::DateField(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    // The day before the earliest date a user picks stands for "no date"; it shows as a blank.
    setMinimumDate(QDate(1899, 12, 31));
    setSpecialValueText(QStringLiteral(" "));
    setDate(minimumDate());
    setToolTip(QStringLiteral("Delete — очистити дату"));
    calendarWidget()->installEventFilter(this);
}

void DateField::SetValue(const QDate& value) {
    setDate(value.isValid() && value > minimumDate() ? value : minimumDate());
}

void DateField::keyPressEvent(QKeyEvent* event) {
    const bool wholeSelected =
        !lineEdit()->text().isEmpty() && lineEdit()->selectedText() == lineEdit()->text();
    if (!isReadOnly() &&
        (event->key() == Qt::Key_Delete || (event->key() == Qt::Key_Backspace && wholeSelected))) {
        setDate(minimumDate());
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

bool DateField::eventFilter(QObject* watched, QEvent* event) {
    auto* calendar = qobject_cast<QCalendarWidget*>(watched);
    if (calendar && event->type() == QEvent::Show && IsEmpty()) {
        // Marking today is not choosing it: the calendar's own signals would store it at once.
        const QSignalBlocker block(calendar);
        const QDate today = QDate::currentDate();
        calendar->setSelectedDate(today);
        calendar->setCurrentPage(today.year(), today.month());
    }
    return QDateEdit::eventFilter(watched, event);
}

}  // namespace orvex
