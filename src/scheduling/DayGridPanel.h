#pragma once

#include <QDate>
#include <QList>
#include <QWidget>

#include "scheduling/BookingPanel.h"
#include "scheduling/DayGrid.h"

class QLabel;
class QTableWidget;

namespace orvex {

class Context;

// The main window's grid of one day's appointments: the day's bookings among the free hours 07 to
// 22, opening a patient's card, cancelling and moving a booking, and the booking panel that types
// a patient into a free hour.
class DayGridPanel : public QWidget {
    Q_OBJECT
public:
    explicit DayGridPanel(Context& ctx, QWidget* parent = nullptr);

    // Rebuilds the title and the rows for the day.
    void Reload(const QDate& day);
    QDate day() const { return m_day; }
    // The rows as shown (what the day list prints).
    const QList<DayGridRow>& rows() const { return m_rows; }

    bool IsBooking() const { return m_booking; }
    void Activate(int row);  // double click or Enter
    void CancelSelected();   // "Відмінити назначення", Delete
    void MoveSelected();     // "Переназначити"
    void OpenBookingPanel(int row);
    void AcceptBooking();
    void CancelBooking();
    void FindPatientForBooking();  // "Знайти пацієнта"

    // The label ("doctor.number:name") of a row, empty on an hour row.
    QString LabelAt(int row) const;

    struct Ui {
        QLabel* title = nullptr;
        QTableWidget* grid = nullptr;
        BookingPanel* booking = nullptr;  // the patient selector and the time over a free hour
    } ui;

Q_SIGNALS:
    void bookingPanelShown(bool shown);  // the calendar is disabled meanwhile
    void reloadRequested();              // the booking panel closed: the main window reloads its day

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowMenu(const QPoint& at);
    QRect BookingCell() const;
    void Book(const QString& name);
    void FitColumns();

    Context& m_ctx;
    QDate m_day;
    QList<DayGridRow> m_rows;
    bool m_booking = false;
    int m_bookingRow = -1;
    QString m_lastMinute = QStringLiteral("00");
};

}  // namespace orvex
