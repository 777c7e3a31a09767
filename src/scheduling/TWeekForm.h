#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <optional>

#include "scheduling/BookingPanel.h"
#include "scheduling/WeekGrid.h"

class QCalendarWidget;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;

namespace orvex {

class Context;

// "Тижневий графік": the appointments of one week, Monday to Sunday, against the hours of the day.
// Books a patient into a free slot, moves and cancels appointments, and opens a booked patient's
// card. Modal from the main window; beside the card file while booking its patient or moving an
// appointment chosen in the day grid.
class TWeekForm : public QDialog {
    Q_OBJECT
public:
    explicit TWeekForm(Context& ctx, QWidget* parent = nullptr);

    void OpenModal(const QDate& day);                                     // the main window's menu
    bool IsShownModal() const { return m_modal; }
    bool StaysOnTop() const;
    void SetStaysOnTop(bool on);  // "Показувати зверху усіх вікон"
    void OpenForBooking(const QString& name, const QDate& day);           // the card file's patient
    void OpenForMove(qint64 nid, const QString& name, const QDate& day);  // the day grid's booking

    void Reload();  // the calendar's week
    void PrintShown();  // "Друк графіку"
    bool IsModeActive() const { return m_modeNid.has_value(); }
    qint64 ModeNid() const { return m_modeNid.value_or(-1); }
    void EnterMode(qint64 nid, const QString& name);  // nid 0: booking mode
    void LeaveMode();
    bool IsPanelOpen() const { return m_panelOpen; }

    // The week's rows as loaded, and the entries of a data cell (row 0 = first row below the headings).
    const QList<WeekGridRow>& rows() const { return m_rows; }
    QString CellEntries(int row, int column) const;
    int RowOf(const QString& label) const;  // -1 when absent
    QDate DayOfColumn(int column) const { return m_weekStart.addDays(column); }

    void SelectCell(int row, int column);
    void OpenMinutePanel(bool withModeName);  // on the selected cell
    void AcceptPanel();
    void CancelPanel();
    // The selected cell's context menu, built as it would open (the caller owns it).
    QMenu* BuildCellMenu();

    struct Ui {
        QCalendarWidget* calendar = nullptr;
        QLabel* doctorLabel = nullptr;
        QComboBox* doctor = nullptr;
        QTableWidget* grid = nullptr;
        QGroupBox* info = nullptr;
        QLabel* infoWhen = nullptr;
        QTableWidget* infoList = nullptr;
        QWidget* hintPanel = nullptr;
        QLabel* hint = nullptr;
        QPushButton* hideHint = nullptr;
        QPushButton* leaveMode = nullptr;
        QPushButton* print = nullptr;
        QPushButton* close = nullptr;
        BookingPanel* booking = nullptr;  // the drop-down and the minutes over a cell being booked
    } ui;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Prepare(const QDate& day);
    void Draw();
    void ShowInfo();
    void ShowCellMenu(const QPoint& at);
    void AddEntryItem(QMenu* menu, const QString& caption, const QString& cell, int doctor,
                      void (TWeekForm::*op)(qint64, const QString&));
    void OpenCard(qint64 nid, const QString& name);
    void StartMove(qint64 nid, const QString& name);
    void CancelOne(qint64 nid, const QString& name);
    void CancelAll(qint64 nid, const QString& name);
    void FindPatient();
    void BookCell(const QString& name);
    int SelectedDoctor() const;
    void FitColumns();

    Context& m_ctx;
    QDate m_weekStart;
    QList<WeekGridRow> m_rows;
    std::optional<qint64> m_modeNid;
    QString m_modeName;
    bool m_panelOpen = false;
    bool m_panelWithModeName = false;
    int m_panelRow = -1, m_panelColumn = -1;
    bool m_modal = false;      // in OpenModal's loop
    bool m_reshowModal = false;  // the window was hidden to change its flags: modal again
    bool m_restyling = false;  // hidden only to be shown again: the mode stays
    std::optional<QString> m_cardAside;  // the card to open once the modal loop has ended
};

}  // namespace orvex
