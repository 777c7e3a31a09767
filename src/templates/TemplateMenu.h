#pragma once

#include <QMenu>
#include <QStringList>

namespace orvex {

// The context menu of a visit text built from its template menu file: the file's items, nested as
// the file nests them, then "Вставити зубну формулу" (tag −2) and "Редактор..." (tag −1). Every item
// carries its tag, the line number of its node in the file; only items without sub-items act.
class TemplateMenu : public QMenu {
    Q_OBJECT
public:
    static constexpr int kEditorTag = -1;
    static constexpr int kFormulaTag = -2;

    // fileName: "sk.mns", "an.mns", "diag.mns" or "lik.mns", in the configuration folder.
    explicit TemplateMenu(const QString& fileName, QWidget* parent = nullptr);

    // Rebuilds the menu from the file. A missing or unreadable file gives the two fixed items; a
    // damaged line stops the build with a message, the items before it kept.
    void BuildTemplateMenu();
    // The payload of file line `tag`, from the reading the menu was built from.
    QString Payload(int tag) const;
    const QString& fileName() const { return m_fileName; }

Q_SIGNALS:
    void chosen(int tag);

private:
    QString m_fileName;
    QStringList m_lines;
};

}  // namespace orvex
