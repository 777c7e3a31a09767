#include "widgets/SettingField.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QValidator>

#include "core/Prompt.h"
#include "core/TextFile.h"

namespace orvex {
namespace {

QString Refusal(const QString& missing) {
    QStringList named;
    for (qsizetype i = 0; i < missing.size(); ++i) {
        const qsizetype width = missing[i].isHighSurrogate() && i + 1 < missing.size() ? 2 : 1;
        named << "«" + missing.mid(i, width) + "»";
        i += width - 1;
    }
    return (named.size() == 1 ? QStringLiteral("Символ %1 не можна зберегти в налаштуваннях")
                              : QStringLiteral("Символи %1 не можна зберегти в налаштуваннях"))
               .arg(named.join(u", ")) +
           QStringLiteral(": файл налаштувань має кодування Windows-1251. Введіть текст без них.");
}

// Refuses an edit that brings in such a letter; the field keeps the text it had.
class StorableText : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        const QString missing = UnstorableLetters(input);
        if (missing.isEmpty()) return Acceptable;
        // Said once the edit is refused, outside the field's own key handling.
        QTimer::singleShot(0, parent(), [missing] { ShowWarning(Refusal(missing)); });
        return Invalid;
    }
};

}  // namespace

void RefuseUnstorableLetters(QLineEdit* edit) {
    edit->setValidator(new StorableText(edit));
}

}  // namespace orvex
