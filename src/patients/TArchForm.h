#pragma once

#include <QDialog>
#include <QList>

#include "patients/PatientList.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;

namespace orvex {

class Context;
class RowSet;
class RowSetModel;

// "Менеджер груп": two patient lists, each showing a group chosen above it, patients moved between
// them one at a time or all at once; user groups added, renamed and deleted; the full copy of the
// card file's data into one archive.
class TArchForm : public QDialog {
    Q_OBJECT
public:
    explicit TArchForm(Context& ctx, QWidget* parent = nullptr);

    // Shows the window modally: the left list on the card file's group (its selector index) and
    // patient, the right one on "Архів".
    void Open(int cardGroupIndex);

    void MoveToLeft();   // the selected patient of the right list (or all of them) into the left group
    void MoveToRight();  // and the other way
    void AddGroupClick();
    void RenameGroupClick();
    void DeleteGroupClick();
    void FullBackupClick();
    void RefreshLists();  // "Оновити списки пацієнтів": both lists read again, on the same patients

    RowSet& leftRows() { return *m_left; }
    RowSet& rightRows() { return *m_right; }

    struct Ui {
        QComboBox* leftGroup = nullptr;
        QComboBox* rightGroup = nullptr;
        QTableView* leftList = nullptr;
        QTableView* rightList = nullptr;
        QPushButton* toLeft = nullptr;
        QPushButton* toRight = nullptr;
        QCheckBox* forAll = nullptr;  // "Для всіх"
        QPushButton* addGroup = nullptr;
        QPushButton* renameGroup = nullptr;
        QPushButton* deleteGroup = nullptr;
        QPushButton* backup = nullptr;
        QPushButton* refresh = nullptr;
        QPushButton* exit = nullptr;
        QFrame* progressPanel = nullptr;
        QProgressBar* progress = nullptr;
    } ui;

    QTimer* SecondRefresh = nullptr;  // the lists once more, a second after a move

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTableView* MakeList(RowSetModel* model);
    void FillSelectors(int left, int right);
    void GroupChosen();
    void Move(bool intoLeft);
    void RebuildGroups();
    void OpenLists();

    Context& m_ctx;
    QWidget* m_body = nullptr;
    RowSet* m_left = nullptr;
    RowSet* m_right = nullptr;
    QList<GroupItem> m_groups;
};

}  // namespace orvex
