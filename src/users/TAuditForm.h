#pragma once

#include <QWidget>

#include "core/db/Audit.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace orvex {

class Context;

// The trail of changes to the records: the administrator's "Журнал змін" over every record, and a
// patient's "Історія змін картки" (the administrator and users who may edit visits). Opening either
// is itself written to the trail.
class TAuditForm : public QWidget {
    Q_OBJECT
public:
    explicit TAuditForm(Context& ctx, QWidget* parent = nullptr);

    void OpenJournal();                                     // every record, with the filters
    void OpenCardHistory(qint64 pid, const QString& name);  // one patient's card
    void Refresh();                                         // "Показати"
    void CheckChain();                                      // "Перевірити журнал"
    void Print();                                           // "Друк"

    // Whether the current user may read the whole trail, or one patient's history.
    static bool MayReadJournal(const Context& ctx);
    static bool MayReadCardHistory(const Context& ctx);

    struct Ui {
        QDateEdit* from = nullptr;
        QDateEdit* to = nullptr;
        QComboBox* user = nullptr;
        QLineEdit* patient = nullptr;
        QComboBox* kind = nullptr;
        QPushButton* showButton = nullptr;
        QPushButton* checkButton = nullptr;
        QPushButton* printButton = nullptr;
        QPushButton* closeButton = nullptr;
        QTableWidget* list = nullptr;
        QLabel* count = nullptr;
    } ui;

private:
    AuditFilter Filter() const;
    void Show(const QString& caption);

    Context& m_ctx;
    qint64 m_pid = 0;  // the patient of a card's history; 0 for the whole journal
    QString m_heading;
    QList<AuditEntry> m_entries;
};

}  // namespace orvex
