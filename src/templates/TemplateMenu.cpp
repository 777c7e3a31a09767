/*
 * Builds a context menu from the lines of a template file in the configuration folder, nesting
 * sub-menus as the parsed item list nests them and then adding the two fixed actions. Each action
 * that has no sub-items emits chosen with its tag. The menu keeps the lines it was built from, so
 * Payload can map a tag back to its line. BuildTemplateMenu must run before Payload gives
 * anything, and each rebuild replaces both the actions and the kept lines together.
 */
#include "templates/TemplateMenu.h"

#include <QFileInfo>
#include <functional>

#include "core/Errors.h"
#include "core/Paths.h"
#include "core/Prompt.h"
#include "core/TextFile.h"
#include "templates/TemplateFile.h"

namespace orvex {

TemplateMenu::TemplateMenu(const QString& fileName, QWidget* parent) : QMenu(parent), m_fileName(fileName) {}

void TemplateMenu::BuildTemplateMenu() {
    // Both the actions and the lines are reset, so no tag from an earlier build can reach lines of
    // a later reading.
    clear();
    m_lines.clear();
    const QString path = TemplateFilePath(ConfigFolder(), m_fileName);
    try {
        if (QFileInfo::exists(path)) m_lines = ReadTextLines(path);
    } catch (const FileError&) {
        // An unreadable file leaves the fixed items, which still work; the editor starts empty.
        m_lines.clear();
    }
    QString error;
    // The parse error is held back until the fixed items are in place, so the menu is complete
    // before any message box shows.
    const QList<TemplateMenuItem> items = BuildTemplateItems(m_lines, &error);
    // The lambda calls itself for sub-menus, so it needs a std::function it can capture by
    // reference; a plain auto lambda cannot name itself.
    std::function<void(QMenu*, const QList<TemplateMenuItem>&)> add = [&](QMenu* into,
                                                                         const QList<TemplateMenuItem>& list) {
        for (const TemplateMenuItem& item : list) {
            if (item.children.isEmpty()) {
                QAction* action = into->addAction(item.caption);
                action->setData(item.tag);
                // The tag is copied into a plain int so the slot does not capture the item, which
                // dies with the list when this method returns.
                const int tag = item.tag;
                connect(action, &QAction::triggered, this, [this, tag] { Q_EMIT chosen(tag); });
            } else {
                QMenu* sub = into->addMenu(item.caption);
                sub->menuAction()->setData(item.tag);
                add(sub, item.children);
            }
        }
    };
    add(this, items);
    // The separator is added only when file items exist, so an empty or missing file does not
    // start the menu with a separator.
    if (!isEmpty()) addSeparator();
    QAction* formula = addAction(QStringLiteral("Вставити зубну формулу"));
    formula->setData(kFormulaTag);
    connect(formula, &QAction::triggered, this, [this] { Q_EMIT chosen(kFormulaTag); });
    QAction* editor = addAction(QStringLiteral("Редактор..."));
    editor->setData(kEditorTag);
    connect(editor, &QAction::triggered, this, [this] { Q_EMIT chosen(kEditorTag); });
    // A report entry a visit cannot count would be dropped from the visit without a word.
    if (m_fileName.compare(QLatin1String(kTreatmentFile), Qt::CaseInsensitive) == 0) {
        const QString entries = CheckTreatmentLines(m_lines);
        // The treatment check's text is appended to any parse error on a new line, so one message
        // reports both.
        if (!entries.isEmpty()) error = error.isEmpty() ? entries : error + u'\n' + entries;
    }
    if (!error.isEmpty()) ShowError(m_fileName + ": " + error);
}

QString TemplateMenu::Payload(int tag) const {
    // Negative fixed tags (-1, -2) and tags past the lines kept from the last build give an empty
    // payload.
    if (tag < 0 || tag >= m_lines.size()) return {};
    return TemplatePayload(m_lines[tag]);
}

}  // namespace orvex
