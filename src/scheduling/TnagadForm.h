#pragma once

#include <QDate>
#include <QDialog>

#include "core/db/Rows.h"

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTableWidget;

namespace orvex {

class Context;

// "Нагадування": the reminders of a day, month or year for one doctor or for all; marks them done
// or not done, deletes them and opens a reminded patient's card.
class TnagadForm : public QDialog {
    Q_OBJECT
public:
    explicit TnagadForm(Context& ctx, QWidget* parent = nullptr);

    void Open(const QDate& day);  // modal, on the main window's day
    void Reload();
    void MarkDone(bool done);  // "Виконано" / "Не виконано"
    void DeleteCurrent();      // "Видалити"
    void AddReminder();        // "Додати"
    void OpenPatient(int row);
    QDate day() const;
    int RowCount() const { return m_rows.Count(); }
    qint64 NagidAt(int row) const;

    struct Ui {
        QCalendarWidget* calendar = nullptr;
        QComboBox* period = nullptr;
        QComboBox* doctor = nullptr;
        QCheckBox* showDone = nullptr;
        QTableWidget* list = nullptr;
        QPushButton* done = nullptr;
        QPushButton* undone = nullptr;
        QPushButton* remove = nullptr;
        QPushButton* add = nullptr;
        QPushButton* print = nullptr;
        QPushButton* close = nullptr;
    } ui;

private:
    void UpdateButtons();
    void Locate(qint64 nagid);

    Context& m_ctx;
    Rows m_rows;
};

}  // namespace orvex
