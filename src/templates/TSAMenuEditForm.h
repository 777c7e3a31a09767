#pragma once

#include "templates/TemplateEditor.h"

class QLabel;
class QPlainTextEdit;

namespace orvex {

// "Редагування меню СКАРГИ" / "Редагування меню ОБ`ЄКТИВНО": the complaints (sk.mns) or the
// objective-state (an.mns) menu; a leaf's payload is its text.
class TSAMenuEditForm : public TemplateEditor {
    Q_OBJECT
public:
    enum class Mode { Complaints, Objective };

    explicit TSAMenuEditForm(Context& ctx, QWidget* parent = nullptr);

    // Shows the editor of that menu modally; true when it was saved.
    bool Edit(Mode mode);
    void SetMode(Mode mode);

    struct Ui {
        QLabel* label = nullptr;
        QPlainTextEdit* text = nullptr;
    } ui;

protected:
    QString NewCaption() const override;
    QString NewPayload(bool) const override { return {}; }
    void ShowPayload(const Node& node) override;

private:
    void TextEdited();
    Mode m_mode = Mode::Complaints;
    bool m_showing = false;
};

}  // namespace orvex
