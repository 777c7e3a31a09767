/*
 * Connects the visit page's four template menus (complaints, objective, diagnosis and treatment)
 * to its visit memos. Each memo's context menu opens its template menu. A chosen entry either
 * opens the template editor, inserts a tooth formula, or runs a tooth dialog and appends the
 * result to the visit row's column for that kind. Any change to the visit first passes
 * MayChangeVisit, which checks the history right and puts the visit row into edit. A menu refresh
 * notification rebuilds all four menus.
 */
#include "patients/VisitMenus.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/MenuAccess.h"
#include "core/Fmt.h"
#include "core/Prompt.h"
#include "core/db/RowSet.h"
#include "patients/TFormulaDForm.h"
#include "patients/TFormulaForm.h"
#include "patients/ToothChoice.h"
#include "patients/VisitPage.h"
#include "patients/Visits.h"
#include "templates/TemplateFile.h"
#include "templates/TDMenuEditForm.h"
#include "templates/TLMenuEditForm.h"
#include "templates/TSAMenuEditForm.h"
#include "templates/TemplateMenu.h"

namespace orvex {

VisitMenus::VisitMenus(Context& ctx, VisitPage& page) : QObject(&page), m_ctx(ctx), m_page(page) {
    // The loop indexes files and m_menus by the Kind value, so Complaints through Treatment must
    // run 0–3 in this order.
    const char* files[] = {kComplaintsFile, kObjectiveFile, kDiagnosisFile, kTreatmentFile};
    for (int kind = Complaints; kind <= Treatment; ++kind) {
        auto* menu = new TemplateMenu(QString::fromLatin1(files[kind]), &page);
        m_menus[kind] = menu;
        // Each menu reports the tag of the entry picked; the menu's kind is captured here.
        connect(menu, &TemplateMenu::chosen, this, [this, kind](int tag) { Choose(Kind(kind), tag); });
        QPlainTextEdit* memo = Memo(Kind(kind));
        memo->setContextMenuPolicy(Qt::CustomContextMenu);
        // The request position is in viewport coordinates, so it is mapped from the viewport.
        connect(memo, &QWidget::customContextMenuRequested, menu,
                [memo, menu](const QPoint& at) { menu->exec(memo->viewport()->mapToGlobal(at)); });
    }
    connect(&ctx.notifications, &Notifications::menuRefresh, this, &VisitMenus::LoadAll);
}

QPlainTextEdit* VisitMenus::Memo(Kind kind) const {
    switch (kind) {
        case Complaints: return m_page.ui.skargy;
        case Objective: return m_page.ui.anamnez;
        case Diagnosis: return m_page.ui.diag;
        case Treatment: return m_page.ui.likuv;
    }
    // Reached only for a value outside the four kinds.
    return nullptr;
}

void VisitMenus::LoadAll() {
    for (int kind : {Diagnosis, Treatment, Complaints, Objective}) m_menus[kind]->BuildTemplateMenu();
}

bool VisitMenus::MayChangeVisit() {
    RowSet& visits = m_page.visits();
    if (!visits.HasCurrent()) return false;
    // Without the history right only the newest visit (the last: they are oldest first) may change.
    if (!m_ctx.user.rights.vedit && visits.Position() != visits.Count() - 1) {
        // For example, with 5 visits only position 4 passes; any other position gets this message
        // and nothing changes.
        ShowInfo(QStringLiteral("У Вас не має прав на зміну історії хвороби !"));
        return false;
    }
    bool editing = false;
    Guarded([&] { editing = visits.Edit(); });  // takes the visit's lock
    // False when Edit fails, so the caller changes nothing.
    return editing;
}

void VisitMenus::Choose(Kind kind, int tag) {
    // The editor entry is handled before MayChangeVisit, so editing the templates needs no visit
    // in edit.
    if (tag == TemplateMenu::kEditorTag) {
        OpenEditor(kind);
        return;
    }
    if (!MayChangeVisit()) return;
    if (tag == TemplateMenu::kFormulaTag) {
        InsertFormula(kind);
        return;
    }
    // Any other tag is a template entry, and its payload is parsed according to the kind.
    const QString payload = m_menus[kind]->Payload(tag);
    switch (kind) {
        case Complaints:
        case Objective: ApplyText(kind, payload); break;
        case Diagnosis: ApplyDiagnosis(payload); break;
        case Treatment: ApplyTreatment(payload); break;
    }
}

void VisitMenus::OpenEditor(Kind kind) {
    // Users without the menu-editing right get nothing, and an editor window that does not exist
    // leaves saved false.
    if (!MayEditMenus(m_ctx.user)) return;
    Windows& w = m_ctx.windows;
    bool saved = false;
    switch (kind) {
        case Complaints:
        case Objective:
            if (w.saMenuEdit)
                saved = w.saMenuEdit->Edit(kind == Complaints ? TSAMenuEditForm::Mode::Complaints
                                                              : TSAMenuEditForm::Mode::Objective);
            break;
        case Diagnosis:
            if (w.dMenuEdit) saved = w.dMenuEdit->Edit();
            break;
        case Treatment:
            if (w.lMenuEdit) saved = w.lMenuEdit->Edit();
            break;
    }
    // Only this kind's menu is rebuilt, and only after the editor saved.
    if (saved) m_menus[kind]->BuildTemplateMenu();
}

void VisitMenus::InsertFormula(Kind kind) {
    const QString column = kind == Complaints  ? QStringLiteral("skargy")
                           : kind == Objective ? QStringLiteral("anamnez")
                           : kind == Diagnosis ? QStringLiteral("diag")
                                               : QStringLiteral("likuv");
    RowSet& visits = m_page.visits();
    InsertToothFormula(m_ctx, Memo(kind), [&](const QString& text) {
        // The setter's result tells InsertToothFormula whether the text reached the visit column.
        return Guarded([&] { visits.SetValue(column, text); });
    });
}

void VisitMenus::Append(const QString& column, const QString& text) {
    RowSet& visits = m_page.visits();
    // The text is appended to the column's current value instead of replacing it.
    Guarded([&] { visits.SetValue(column, AppendText(visits.Text(column), text)); });
}

void VisitMenus::ApplyText(Kind kind, const QString& payload) {
    // The dialog gets the template text as its only line; result.text is the teeth prefix that
    // goes before the returned line.
    const TFormulaDForm::Result result = m_ctx.windows.formulaD->Choose(
        kind == Complaints ? TFormulaDForm::Mode::Complaints : TFormulaDForm::Mode::Objective,
        TFormulaDForm::Output::Prefix, {payload});
    if (!result.accepted) return;
    const QString text = result.lines.value(0);
    // An emptied text with no teeth adds nothing.
    Append(kind == Complaints ? QStringLiteral("skargy") : QStringLiteral("anamnez"),
           text.isEmpty() && result.text.isEmpty() ? QString() : result.text + text);
    // The memo's caret moves to the end, where the appended text is.
    QPlainTextEdit* memo = Memo(kind);
    memo->moveCursor(QTextCursor::End);
}

void VisitMenus::ApplyDiagnosis(const QString& payload) {
    const DiagnosisTemplate texts = ParseDiagnosis(payload);
    const TFormulaDForm::Result result =
        m_ctx.windows.formulaD->Choose(TFormulaDForm::Mode::Diagnosis, TFormulaDForm::Output::Prefix,
                                       {texts.complaints, texts.objective, texts.diagnosis});
    if (!result.accepted) return;
    // Any of the three lines may have been emptied in the dialog. Only the non-empty ones are
    // appended, each after the same teeth prefix.
    const QString complaints = result.lines.value(0).trimmed();
    const QString objective = result.lines.value(1).trimmed();
    const QString diagnosis = result.lines.value(2).trimmed();
    if (!diagnosis.isEmpty()) Append(QStringLiteral("diag"), result.text + diagnosis);
    if (!complaints.isEmpty()) Append(QStringLiteral("skargy"), result.text + complaints);
    if (!objective.isEmpty()) Append(QStringLiteral("anamnez"), result.text + objective);
    for (Kind kind : {Diagnosis, Complaints, Objective}) Memo(kind)->moveCursor(QTextCursor::End);
}

void VisitMenus::ApplyTreatment(const QString& payload) {
    const TreatmentTemplate treatment = ParseTreatment(payload);
    // The template stores kopecks, and each kopeck is Money::kScale/100 units, so 2550 kopecks
    // become a Money of 25.50.
    const Money unitPrice{treatment.priceKopecks * (Money::kScale / 100)};
    const TFormulaForm::Result result = m_ctx.windows.formula->Choose(treatment.description, unitPrice);
    if (!result.accepted) return;
    RowSet& visits = m_page.visits();
    // The template's report entries for this visit's vid are queued with the tooth count chosen in
    // the dialog.
    m_page.QueueReportItems(visits.Int(QStringLiteral("vid")), treatment.entries, result.count);
    Append(QStringLiteral("likuv"), TreatmentText(result.teeth, treatment.description));
    // The visit's sum grows by the dialog's total instead of being replaced.
    Guarded([&] { visits.SetMoney(QStringLiteral("sum"), visits.MoneyValue(QStringLiteral("sum")) + result.total); });
    Memo(Treatment)->moveCursor(QTextCursor::End);
}

}  // namespace orvex
