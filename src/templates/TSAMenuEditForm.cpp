/*
 * Edits either the complaints or the objective-state menu through TemplateEditor. SetMode picks
 * the file, title and label, and Edit calls it before Run so that Load reads the chosen file. A
 * leaf's payload is its plain text, kept as one line.
 */
#include "templates/TSAMenuEditForm.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

namespace orvex {

TSAMenuEditForm::TSAMenuEditForm(Context& ctx, QWidget* parent) : TemplateEditor(ctx, parent) {
    auto* area = new QWidget(this);
    auto* v = new QVBoxLayout(area);
    v->setContentsMargins(0, 0, 0, 0);
    ui.label = new QLabel(area);
    ui.text = new QPlainTextEdit(area);
    v->addWidget(ui.label);
    v->addWidget(ui.text, 1);
    SetPayloadArea(area);
    connect(ui.text, &QPlainTextEdit::textChanged, this, &TSAMenuEditForm::TextEdited);
    // The default mode gives the dialog a file name and title before the first Edit.
    SetMode(Mode::Complaints);
}

void TSAMenuEditForm::SetMode(Mode mode) {
    m_mode = mode;
    const bool complaints = mode == Mode::Complaints;
    SetFileName(QString::fromLatin1(complaints ? kComplaintsFile : kObjectiveFile));
    setWindowTitle(complaints ? QStringLiteral("Редагування меню СКАРГИ") : QStringLiteral("Редагування меню ОБ`ЄКТИВНО"));
    ui.label->setText(complaints ? QStringLiteral("Скарги:") : QStringLiteral("Об'єктивно:"));
}

bool TSAMenuEditForm::Edit(Mode mode) {
    SetMode(mode);
    return Run();
}

QString TSAMenuEditForm::NewCaption() const {
    return m_mode == Mode::Complaints ? QStringLiteral("Нові скарги") : QStringLiteral("Новий об`єктивний стан");
}

void TSAMenuEditForm::ShowPayload(const Node& node) {
    // setPlainText emits textChanged; the flag keeps TextEdited from storing what was only shown.
    m_showing = true;
    ui.text->setPlainText(node.payload);
    m_showing = false;
}

void TSAMenuEditForm::TextEdited() {
    if (m_showing) return;
    const QString text = ui.text->toPlainText();
    const QString line = TemplateTree::OneLine(text);
    if (line != text) {
        // A template text is one line of the file.
        m_showing = true;
        // The caret keeps its place, clamped to the shortened text: at 12 in a text now 10 long,
        // it goes to 10.
        const int caret = ui.text->textCursor().position();
        ui.text->setPlainText(line);
        QTextCursor cursor = ui.text->textCursor();
        cursor.setPosition(qMin(caret, int(line.size())));
        ui.text->setTextCursor(cursor);
        m_showing = false;
    }
    // PayloadEdited ignores an unchanged text, so only a real edit marks the menu changed.
    PayloadEdited(line);
}

}  // namespace orvex
