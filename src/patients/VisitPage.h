#pragma once

#include <QList>
#include <QWidget>

#include "widgets/DateField.h"
#include "finance/MoneyEdit.h"
#include "patients/Visits.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabBar;
class QTableView;
class QTimer;

namespace orvex {

class Context;
class FieldBinding;
class RowSet;
class RowSetModel;
class VisitMenus;

// The card file's visit history of the current patient: one tab per visit, its date and time, the
// four texts, the price and the report items.
class VisitPage : public QWidget {
    Q_OBJECT
public:
    explicit VisitPage(Context& ctx, QWidget* parent = nullptr);

    RowSet& visits() { return *m_visits; }
    RowSet& reportItems() { return *m_items; }
    // The report items the treatment menu chose for the visit in edit.
    ReportItemQueue& pendingReportItems() { return m_pendingItems; }
    // Queues a treatment's report items for the visit in edit; the grid shows them at once.
    void QueueReportItems(int vid, const QStringList& entries, int teeth);
    // The template menus of the four texts.
    VisitMenus& menus() { return *m_menus; }

    // The current patient's visits, the newest selected. A pending edit is saved first; when that
    // fails the visits stay as they are, with the edit, and the answer is false.
    bool LoadVisits();
    void Clear();  // no patient: nothing shown
    void AddVisit();
    void DeleteVisit();  // needs the history right
    void SaveVisit();
    void CancelVisit();
    void DeleteReportItem();
    void SelectVisitTab(int index);
    // On every showing of the card file: what the user may see and change.
    void ApplyUser();
    void SetPatientPresent(bool present);  // the buttons that need a patient
    void OpenAccount();      // "Баланс", "Оплата послуг": the account window
    void EditReportItems();  // "Редагувати звітну інформацію"

    struct Ui {
        QTabBar* visitTabs = nullptr;
        QLabel* visitCounter = nullptr;
        QWidget* dateTimePanel = nullptr;
        DateField* visitDate = nullptr;
        QSpinBox* visitHour = nullptr;
        QSpinBox* visitMinute = nullptr;
        QPlainTextEdit* skargy = nullptr;
        QPlainTextEdit* anamnez = nullptr;
        QPlainTextEdit* diag = nullptr;
        QPlainTextEdit* likuv = nullptr;
        QLabel* priceLabel = nullptr;
        MoneyEdit* price = nullptr;
        QLabel* priceUnit = nullptr;  // "грн." after the price
        QTableView* itemsGrid = nullptr;
        QPushButton* newVisitButton = nullptr;
        QPushButton* deleteVisitButton = nullptr;
        QPushButton* formulaButton = nullptr;
        QList<QWidget*> patientControls;  // "Назначити", "Назначення", "План лікування"
        QList<QWidget*> paymentControls;  // shown only to users who see financial information
    } ui;

    QTimer* vTimer = nullptr;  // an edit left open two minutes is saved

Q_SIGNALS:
    void formulaRequested();

private:
    void VisitChanged();
    void VisitEditEnded(bool posted);
    void VisitRefreshTick();
    void ShowVisitDateTime();
    void VisitDateChosen();
    void VisitTimeChosen();
    void ShowPrice();
    void PriceEdited(Money amount);
    void ShowTabMenu(const QPoint& at);
    bool MayEditHistory();  // the history right, with its message when it is missing
    void OpenReportItems();
    void ApplyVisitRights();
    void RebuildTabs();
    void ReloadAndAnnounceVisits();  // after a visit is added or deleted
    void ShowItemsMenu(const QPoint& at);

    Context& m_ctx;
    RowSet* m_visits = nullptr;
    RowSet* m_items = nullptr;
    RowSetModel* m_itemModel = nullptr;
    ReportItemQueue m_pendingItems;
    VisitMenus* m_menus = nullptr;
    QList<FieldBinding*> m_memoBindings;
    bool m_showingVisit = false;
    bool m_typingPrice = false;     // the price field writes its own text: no reload under the caret
    bool m_refreshPending = false;  // a visit refresh arrived during an edit
};

}  // namespace orvex
