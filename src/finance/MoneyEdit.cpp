#include "finance/MoneyEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include "core/Fmt.h"
#include "finance/MoneyInput.h"

namespace orvex {

MoneyEdit::MoneyEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight);
    connect(this, &QLineEdit::textEdited, this, &MoneyEdit::Edited);
}

void MoneyEdit::SetAmount(Money amount) {
    m_amount = amount;
    m_blank = false;
    const QString text = MoneyText(amount);
    if (this->text() != text) setText(text);
}

void MoneyEdit::Clear() {
    m_amount = {};
    m_blank = true;
    clear();
}

void MoneyEdit::Edited(const QString& text) {
    const MoneyInput input = NormaliseMoneyText(text, cursorPosition());
    if (input.text != text) {
        setText(input.text);
        setCursorPosition(input.caret);
    }
    m_amount = input.amount;
    m_blank = false;
    Q_EMIT amountEdited(m_amount);
}

void MoneyEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed[0].isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (printable && !isReadOnly() && (text().isEmpty() || selectedText() == text())) {
        // The typed digits replace the amount's hryvnias: a fresh "0,00" with the caret in front.
        setText(QStringLiteral("0,00"));
        setCursorPosition(0);
    }
    QLineEdit::keyPressEvent(event);
}

void MoneyEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Entering the field selects the whole amount, so what is typed replaces it instead of being
    // put in front of it; a click puts the caret where the mouse is.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
        event->reason() == Qt::ShortcutFocusReason || event->reason() == Qt::OtherFocusReason)
        selectAll();
}

void MoneyEdit::focusOutEvent(QFocusEvent* event) {
    // An emptied field holds nothing, which it shows as the amount it is.
    if (text().isEmpty() && !m_blank) setText(MoneyText(m_amount));
    QLineEdit::focusOutEvent(event);
}

}  // namespace orvex
