#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include "widgets/DateField.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace orvex {

class Context;
class FieldBinding;
class RowSet;

// The card file's card of the current patient: name, number, doctor, dates, sex and residence,
// the photo, and the examination fields with their quick menus.
class CardPage : public QWidget {
    Q_OBJECT
public:
    // The card shows and edits the current row of the card file's patient list.
    CardPage(Context& ctx, RowSet& patients, QWidget* parent = nullptr);

    void ShowPatient();  // another patient became current, or the list was reloaded
    void ReloadQuickMenus();
    void ApplyQuickPhrase(int line, const QString& phrase);  // a card field menu's phrase
    void SetPatientPresent(bool present);                    // the buttons that need a patient
    void ShowPhotos();                                       // "Додатково"

    struct Ui {
        QLineEdit* name = nullptr;
        QLabel* number = nullptr;
        DateField* birth = nullptr;
        QLabel* ageCaption = nullptr;  // "Вік:"
        QLabel* age = nullptr;
        QComboBox* sex = nullptr;
        QLabel* residenceLabel = nullptr;
        QComboBox* residence = nullptr;
        DateField* regdat = nullptr;
        QLabel* doctor = nullptr;
        QLabel* photo = nullptr;
        QCheckBox* showPhotos = nullptr;
        QPushButton* formulaButton = nullptr;
        QPushButton* reminderButton = nullptr;  // "Додати нагадування"
        QPushButton* notesButton = nullptr;  // its glyph tells an empty note from a written one
        QPushButton* planButton = nullptr;
        QPushButton* photosButton = nullptr;  // "Додатково"
        QList<QWidget*> cardFields;  // the nine fields with a quick menu, in menus.cfg order
    } ui;

    QTimer* PhotoTimer = nullptr;

Q_SIGNALS:
    void formulaRequested();
    void reminderRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowSexAndResidence();
    void SexChosen(int index);
    void ResidenceChosen(int index);
    void NameEdited(const QString& text);
    void BirthChanged();
    void LoadPhoto();
    void ShowFieldMenu(int line, const QPoint& at);

    Context& m_ctx;
    RowSet& m_patients;
    QList<QStringList> m_quickMenus;
    FieldBinding* m_regdatBinding = nullptr;  // changed by the administrator only
};

}  // namespace orvex
