#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>
#include "patients/JawChart.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvex {

class Context;

// "Вибір зубів": picks teeth on the two jaws and, in its text modes, lets the user edit the
// ready-made complaint, objective-state or diagnosis texts before they go into the visit.
class TFormulaDForm : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Plain, Complaints, Objective, Diagnosis };
    // Plain: the teeth alone ("Вставити зубну формулу"); Prefix: the teeth and " - " before a text.
    enum class Output { Plain, Prefix };

    struct Result {
        bool accepted = false;
        QString text;       // the teeth (plain) or the teeth prefix; empty without teeth
        QString teeth;      // the teeth alone
        QStringList lines;  // the edited texts: one, or complaints, objective state and diagnosis
    };

    explicit TFormulaDForm(Context& ctx, QWidget* parent = nullptr);

    // Shows the dialog modally. Diagnosis mode takes the three texts in the order complaints,
    // objective state, diagnosis, and hands them back in that order.
    Result Choose(Mode mode, Output output, const QStringList& texts = {});

    // A click on a jaw at x pixels from its left edge, as the mouse gives it.
    void ClickTooth(bool lower, int x);
    void Accept();  // "Прийняти"

    struct Ui {
        JawPicture* upper = nullptr;
        JawPicture* lower = nullptr;
        JawLegend* legend = nullptr;
        QLineEdit* teeth = nullptr;
        QWidget* textPanel = nullptr;
        QLabel* textLabel = nullptr;
        QPlainTextEdit* text = nullptr;  // complaints or objective state, word-wrapped
        QWidget* linesPanel = nullptr;
        QList<QLineEdit*> lines;  // diagnosis mode: complaints, objective state, diagnosis
        QPushButton* acceptButton = nullptr;
        QPushButton* cancelButton = nullptr;
    } ui;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void SetMode(Mode mode);
    void UpdateAccept();

    Context& m_ctx;
    JawPair m_jaws;
    Mode m_mode = Mode::Plain;
    Output m_output = Output::Plain;
    Result m_result;
};

// "Вставити зубну формулу": asks for teeth in "Вибір зубів" and puts them into the memo at its caret,
// the caret after them. `write` stores the memo's whole new text and says whether it could (a record
// locked elsewhere refuses); without it the teeth go into the memo as if typed. True when teeth were
// inserted.
bool InsertToothFormula(Context& ctx, QPlainTextEdit* memo,
                        const std::function<bool(const QString& text)>& write = {});

}  // namespace orvex
