#pragma once

#include <QWidget>

#include "core/db/Rows.h"

class QGroupBox;
class QLabel;
class QTableWidget;

namespace orvex {

class Context;

// "Список усіх направлень пацієнта": every appointment of the card file's current patient, newest
// booking first, who booked it and for which doctor; cancels one.
class TNaprForm : public QWidget {
    Q_OBJECT
public:
    explicit TNaprForm(Context& ctx, QWidget* parent = nullptr);

    void Open();     // shown beside the card file, above the other windows
    void Refresh();  // the current patient's list, or closed without one
    void CancelCurrent();
    int RowCount() const { return m_rows.Count(); }

    struct Ui {
        QLabel* patient = nullptr;
        QLabel* count = nullptr;
        QTableWidget* list = nullptr;
        QGroupBox* info = nullptr;
        QLabel* bookedBy = nullptr;
        QLabel* doctor = nullptr;
    } ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowCurrent();
    void ShowMenu(const QPoint& at);

    Context& m_ctx;
    Rows m_rows;
};

}  // namespace orvex
