#pragma once

#include <QList>
#include <QMainWindow>
#include <optional>

#include "patients/PatientList.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;

namespace orvex {

class CardPage;
class Context;
class RowSet;
class RowSetModel;
class VisitPage;

// "Картотека": the patient list with its groups and quick search, the patient's card and the visit
// history. The row under the list's cursor is the program's current patient (Context::patient).
class TKartForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TKartForm(Context& ctx, QWidget* parent = nullptr);
    ~TKartForm() override;

    RowSet& patients() { return *m_patients; }
    bool HasPatient() const;
    int CurrentPid() const;

    // Reopens the list with its statement for the current user and returns to the patient it stood on.
    void ReloadPatientList();
    // Sets the list filter of a group selector item.
    void ApplyGroupFilter(int index);
    // Rebuilds the group selector from the database and selects "Загальна".
    void BuildGroups();
    const QList<GroupItem>& groups() const { return m_groups; }
    // Shows the window on a patient (by name or number), switching to the patient's group first.
    bool LocatePatient(const QString& groupName, const QString& column, const QVariant& value);

    void SaveChanges();    // "Зберегти"
    void CancelChanges();  // "Відмінити"
    void NewPatient();     // "Новий" / "Нова картка"
    void DeleteCurrentPatient();
    void TransferCurrentPatient(const QString& doctorName);
    void TransferAllPatients(const QString& doctorName);  // the administrator only
    void QuickSearch(const QString& text);
    void ShowFormula();
    void AppointPatient();    // "Назначити": the week schedule books the current patient
    void ShowAppointments();  // "Назначення"
    void AddReminder();       // "Додати нагадування"
    void SearchPatients();    // "Пошук пацієнта"
    void ShowGroupsManager();  // "Менеджер"
    void PrintCard();       // "Друк медичної картки"
    void PrintCardSheet();  // "Карта пацієнта"
    void PrintHistory();    // "Історія хвороби": the history print window

    struct Ui {
        QComboBox* groupSelector = nullptr;
        QLabel* listTitle = nullptr;
        QSplitter* split = nullptr;  // the list pane beside the pages; its width is remembered
        QTableView* PacList = nullptr;
        QLineEdit* quickSearch = nullptr;
        QPushButton* saveButton = nullptr;
        QPushButton* cancelButton = nullptr;
        QPushButton* userPanel = nullptr;
        QTabWidget* pages = nullptr;
        CardPage* card = nullptr;
        VisitPage* visits = nullptr;
        QPushButton* appointButton = nullptr;        // "Назначити"
        QPushButton* appointmentsButton = nullptr;  // "Назначення"
        QPushButton* sheetButton = nullptr;
        QPushButton* cardPrintButton = nullptr;
        QPushButton* historyPrintButton = nullptr;
    } ui;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* BuildListPane();
    QWidget* BuildBottomButtons();
    void BuildMenus();
    void ShowListMenu(const QPoint& at);
    void PatientChanged();
    void PatientEditEnded(bool posted);
    void CardRefreshTick();  // the card refresh notification: re-run now, or after the edit
    void UpdateEnabled();
    void UpdateEditButtons();
    void UpdateTitle();
    void PageChosen(int page);
    void PublishGroup();  // Context::cardFileGroup follows the group shown
    bool PostPendingEdits();

    Context& m_ctx;
    RowSet* m_patients = nullptr;
    RowSetModel* m_patientModel = nullptr;
    QList<GroupItem> m_groups;
    std::optional<int> m_rememberedPid;
    bool m_refreshPending = false;     // a card refresh arrived during an edit
    QList<QAction*> m_patientActions;  // enabled only with a patient in the list
    QAction* m_deleteVisitAction = nullptr;
    QAction* m_changeHistoryAction = nullptr;
    int m_page = 0;  // the page shown, to go back to when leaving it fails
};

}  // namespace orvex
