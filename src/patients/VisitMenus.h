#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class QPlainTextEdit;

namespace orvex {

class Context;
class TemplateMenu;
class VisitPage;

// The template menus of the visit page's four texts: complaints (sk.mns), objective state (an.mns),
// diagnosis (diag.mns) and treatment (lik.mns). A chosen item goes through the tooth dialogs into the
// current visit; the treatment also adds its price and queues its report items.
class VisitMenus : public QObject {
    Q_OBJECT
public:
    enum Kind { Complaints, Objective, Diagnosis, Treatment };

    VisitMenus(Context& ctx, VisitPage& page);

    TemplateMenu* menu(Kind kind) const { return m_menus[kind]; }
    // Rebuilds the menus from their files: when the card window is made, after an editor saves and
    // when another workstation changed them.
    void LoadAll();
    // Runs the item of a menu as choosing it does (tag: the item's line, or −1, −2).
    void Choose(Kind kind, int tag);

private:
    QPlainTextEdit* Memo(Kind kind) const;
    bool MayChangeVisit();  // a current visit, the history rule, the visit put in edit
    void OpenEditor(Kind kind);
    void InsertFormula(Kind kind);
    void ApplyText(Kind kind, const QString& payload);
    void ApplyDiagnosis(const QString& payload);
    void ApplyTreatment(const QString& payload);
    void Append(const QString& column, const QString& text);

    Context& m_ctx;
    VisitPage& m_page;
    TemplateMenu* m_menus[4] = {};
};

}  // namespace orvex
