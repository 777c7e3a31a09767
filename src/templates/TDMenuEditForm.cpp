/*
 * Edits the diagnosis menu through TemplateEditor. ParseDiagnosis splits a leaf's payload into
 * three line edits, and on any keystroke FormatDiagnosis joins all three back into the current
 * node's payload.
 */
#include "templates/TDMenuEditForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace orvex {

TDMenuEditForm::TDMenuEditForm(Context& ctx, QWidget* parent) : TemplateEditor(ctx, parent) {
    setWindowTitle(QStringLiteral("Редактор меню ДІАГНОЗ"));
    SetFileName(QString::fromLatin1(kDiagnosisFile));
    auto* area = new QWidget(this);
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    ui.diagnosis = new QLineEdit(area);
    ui.complaints = new QLineEdit(area);
    ui.objective = new QLineEdit(area);
    int row = 0;
    for (auto [caption, field] : {std::pair{"Діагноз:", ui.diagnosis}, std::pair{"Скарги:", ui.complaints},
                                  std::pair{"Об'єктивно:", ui.objective}}) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), area), row, 0);
        grid->addWidget(field, row, 1);
        connect(field, &QLineEdit::textChanged, this, &TDMenuEditForm::FieldEdited);
        ++row;
    }
    grid->setRowStretch(row, 1);
    SetPayloadArea(area);
}

void TDMenuEditForm::ShowPayload(const Node& node) {
    // Each setText below emits textChanged; with m_showing set, FieldEdited ignores it, so merely
    // showing a node never rewrites its payload or enables saving.
    m_showing = true;
    const DiagnosisTemplate texts = ParseDiagnosis(node.payload);
    ui.diagnosis->setText(texts.diagnosis);
    ui.complaints->setText(texts.complaints);
    ui.objective->setText(texts.objective);
    // Long texts are shown from their start rather than their end.
    for (QLineEdit* field : {ui.diagnosis, ui.complaints, ui.objective}) field->setCursorPosition(0);
    m_showing = false;
}

void TDMenuEditForm::FieldEdited() {
    if (m_showing) return;
    PayloadEdited(FormatDiagnosis({ui.diagnosis->text(), ui.complaints->text(), ui.objective->text()}));
}

}  // namespace orvex
