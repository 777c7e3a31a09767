#pragma once

#include <QList>

#include "templates/TemplateEditor.h"

class QLineEdit;

namespace orvex {

// "Редактор меню ДІАГНОЗ": the diagnosis menu (diag.mns); a leaf's payload is the diagnosis, the
// complaints and the objective state, "-" standing for an empty text.
class TDMenuEditForm : public TemplateEditor {
    Q_OBJECT
public:
    explicit TDMenuEditForm(Context& ctx, QWidget* parent = nullptr);

    bool Edit() { return Run(); }

    struct Ui {
        QLineEdit* diagnosis = nullptr;
        QLineEdit* complaints = nullptr;
        QLineEdit* objective = nullptr;
    } ui;

protected:
    QString NewCaption() const override { return QStringLiteral("Новий діагноз"); }
    QString NewPayload(bool) const override { return QStringLiteral("-,-,-"); }
    void ShowPayload(const Node& node) override;

private:
    void FieldEdited();
    bool m_showing = false;
};

}  // namespace orvex
