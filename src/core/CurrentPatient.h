#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace orvex {

class RowSet;

// The program's current patient: the row under the card file's list cursor. Patient windows read
// and edit it here and follow `changed`, without knowing the card file.
class CurrentPatient : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The card file hands over its patient list once; nullptr detaches.
    void Follow(RowSet* rows);

    bool IsPresent() const;  // a patient is chosen
    // The card file's list is open; a reload closes it for a moment, which is not "nobody".
    bool IsListOpen() const;
    int pid() const;  // 0 without one
    QString Text(const QString& column) const;
    QDate Date(const QString& column) const;

    // Editing the patient's row: Edit() is false when nobody is chosen or the card is locked
    // elsewhere; the card file posts or cancels the edit as it does its own.
    bool Edit();
    void SetValue(const QString& column, const QVariant& value);
    void SetDate(const QString& column, const QDate& date);

Q_SIGNALS:
    // Another patient became current, the patient's row changed, or the list was reopened.
    void changed();

private:
    QPointer<RowSet> m_rows;
};

}  // namespace orvex
