/*
 * A tooth-picking dialog. Choose stores the output kind and mode, clears the teeth, preloads the
 * texts and runs the dialog modally, returning the Result that Accept fills. The mode decides
 * which text panel shows, and the output decides whether teeth are required and whether the result
 * text is the teeth themselves or TeethPrefix of them. Closing always returns the dialog to Plain
 * mode. InsertToothFormula uses it in Plain mode with Plain output to put teeth into a memo.
 */
#include "patients/TFormulaDForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Context.h"
#include "patients/Formula.h"
#include "patients/JawChart.h"
#include "patients/ToothChoice.h"
#include "widgets/DialogButtons.h"

namespace orvex {

TFormulaDForm::TFormulaDForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Вибір зубів"));
    auto* v = new QVBoxLayout(this);
    v->setSizeConstraint(QLayout::SetFixedSize);
    m_jaws = AddJawPair(this, v, ui.teeth);
    ui.upper = m_jaws.upper;
    ui.lower = m_jaws.lower;
    ui.legend = m_jaws.legend;

    auto* teethRow = new QHBoxLayout;
    teethRow->addWidget(new QLabel(QStringLiteral("Зуби:"), this));
    ui.teeth = new QLineEdit(this);
    teethRow->addWidget(ui.teeth, 1);
    v->addLayout(teethRow);
    // The accept button follows the teeth field on every change.
    connect(ui.teeth, &QLineEdit::textChanged, this, &TFormulaDForm::UpdateAccept);

    ui.textPanel = new QWidget(this);
    auto* textLayout = new QVBoxLayout(ui.textPanel);
    textLayout->setContentsMargins(0, 0, 0, 0);
    ui.textLabel = new QLabel(ui.textPanel);
    ui.text = new QPlainTextEdit(ui.textPanel);
    ui.text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    ui.text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui.text->setFixedHeight(80);
    textLayout->addWidget(ui.textLabel);
    textLayout->addWidget(ui.text);
    v->addWidget(ui.textPanel);

    ui.linesPanel = new QWidget(this);
    auto* grid = new QGridLayout(ui.linesPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    // The three lines are created in the fixed order complaints, objective state, diagnosis, the
    // same order in which Choose fills them and Accept reads them.
    for (const char* caption : {"Скарги:", "Об'єктивно:", "Діагноз:"}) {
        auto* line = new QLineEdit(ui.linesPanel);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), ui.linesPanel), row, 0);
        grid->addWidget(line, row, 1);
        ui.lines.append(line);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    v->addWidget(ui.linesPanel);

    const DialogButtons buttons = AddDialogButtons(this, v, QStringLiteral("Прийняти"));
    ui.acceptButton = buttons.accept;
    ui.cancelButton = buttons.cancel;
    connect(ui.acceptButton, &QPushButton::clicked, this, &TFormulaDForm::Accept);
    SetMode(Mode::Plain);
}

void TFormulaDForm::SetMode(Mode mode) {
    m_mode = mode;
    // Complaints and Objective show the single text, Diagnosis shows the three lines, and Plain
    // shows neither.
    ui.textPanel->setVisible(mode == Mode::Complaints || mode == Mode::Objective);
    ui.linesPanel->setVisible(mode == Mode::Diagnosis);
    ui.textLabel->setText(mode == Mode::Objective ? QStringLiteral("Об`єктивно:") : QStringLiteral("Скарги:"));
}

TFormulaDForm::Result TFormulaDForm::Choose(Mode mode, Output output, const QStringList& texts) {
    m_output = output;
    SetMode(mode);
    ui.legend->ShowLegend();
    m_result = {};
    ui.teeth->clear();
    // Missing entries give empty strings: in Diagnosis mode, texts {"a", "b"} fill the lines with
    // a, b and an empty third line.
    ui.text->setPlainText(texts.value(0));
    for (int k = 0; k < ui.lines.size(); ++k) {
        ui.lines[k]->setText(texts.value(k));
        ui.lines[k]->setCursorPosition(0);
    }
    UpdateAccept();
    // Both jaws' markers go back to 0 on every call.
    ui.upper->marker = ui.lower->marker = 0;
    exec();
    return m_result;
}

void TFormulaDForm::UpdateAccept() {
    // Prefix output may be accepted with no teeth; Plain output needs at least one character in
    // the teeth field.
    ui.acceptButton->setEnabled(m_output == Output::Prefix || !ui.teeth->text().isEmpty());
}

void TFormulaDForm::ClickTooth(bool lower, int x) {
    ClickJawPair(m_jaws, ui.teeth, lower, x);
}

void TFormulaDForm::Accept() {
    // Accept is public, so it checks the button state itself rather than relying on the button.
    if (!ui.acceptButton->isEnabled()) return;
    const QString teeth = ui.teeth->text().trimmed();
    m_result.accepted = true;
    m_result.teeth = teeth;
    m_result.text = m_output == Output::Prefix ? TeethPrefix(teeth) : teeth;
    m_result.lines.clear();
    if (m_mode == Mode::Complaints || m_mode == Mode::Objective) {
        // Template texts are one line in the visit as in the file.
        QString text = ui.text->toPlainText();
        // For example, "pain\nat night" becomes "pain at night".
        text.replace(u'\n', u' ');
        m_result.lines.append(text);
    } else if (m_mode == Mode::Diagnosis) {
        for (QLineEdit* line : std::as_const(ui.lines)) m_result.lines.append(line->text());
    }
    accept();
}

void TFormulaDForm::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Whether accepted or cancelled, the dialog leaves with both text panels hidden.
    SetMode(Mode::Plain);
}

bool InsertToothFormula(Context& ctx, QPlainTextEdit* memo, const std::function<bool(const QString&)>& write) {
    // Without a memo or a dialog to ask, nothing is inserted.
    if (!memo || !ctx.windows.formulaD) return false;
    const TFormulaDForm::Result result =
        ctx.windows.formulaD->Choose(TFormulaDForm::Mode::Plain, TFormulaDForm::Output::Plain);
    // A cancelled or empty choice leaves the memo untouched.
    if (!result.accepted || result.text.isEmpty()) return false;
    if (!write) {
        memo->textCursor().insertText(result.text);
        return true;
    }
    // InsertAtCaret builds the whole new text and the caret after the teeth; a refused write
    // leaves the caret where it was.
    const CaretText after = InsertAtCaret(memo->toPlainText(), memo->textCursor().position(), result.text);
    if (!write(after.text)) return false;
    QTextCursor cursor = memo->textCursor();
    // The caret is clamped to the memo's text as it is now, for example 12 becomes 10 in a memo of
    // 10 characters.
    cursor.setPosition(qBound(0, after.caret, int(memo->toPlainText().size())));
    memo->setTextCursor(cursor);
    return true;
}

}  // namespace orvex
