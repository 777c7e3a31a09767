/*
 * Keeps one widget and one column of a RowSet in step both ways. Row set signals lead to Show,
 * which reloads the widget from the current row and sets whether it can be changed. The widget's
 * change signals lead to UserChanged, which puts the row into edit and writes FieldValue with
 * SetValue. Both directions share m_showing: Show sets it so its own loads are not taken as edits,
 * and UserChanged sets it so the row set's echoes do not reload the field. Widget kinds are told
 * apart by qobject_cast, and QTimeEdit is tested before its base QDateTimeEdit.
 */
#include "widgets/FieldBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimeEdit>
#include <algorithm>

#include "core/Errors.h"
#include "core/Prompt.h"
#include "core/db/RowSet.h"

namespace orvex {

FieldBinding::FieldBinding(RowSet& rows, const QString& column, QWidget* field, QObject* parent)
    : QObject(parent), m_rows(rows), m_column(column), m_field(field) {
    // Only user changes lead to an edit: programmatic loads run with m_showing set.
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        // textEdited is not emitted by setText, so a line edit reports only typing and pasting.
        connect(line, &QLineEdit::textEdited, this, &FieldBinding::UserChanged);
    } else if (auto* text = qobject_cast<QTextEdit*>(field)) {
        // Unlike textEdited, textChanged also fires on setPlainText, so for both text edits only
        // m_showing keeps a load from being written back.
        connect(text, &QTextEdit::textChanged, this, &FieldBinding::UserChanged);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        connect(plain, &QPlainTextEdit::textChanged, this, &FieldBinding::UserChanged);
    } else if (auto* dateTime = qobject_cast<QDateTimeEdit*>(field)) {
        // This one connection also serves QDateEdit and QTimeEdit, since both derive from
        // QDateTimeEdit.
        connect(dateTime, &QDateTimeEdit::dateTimeChanged, this, &FieldBinding::UserChanged);
    } else if (auto* combo = qobject_cast<QComboBox*>(field)) {
        connect(combo, &QComboBox::currentIndexChanged, this, &FieldBinding::UserChanged);
        // Typed text counts only when the text is stored; in Index mode only a change of item is
        // written.
        connect(combo, &QComboBox::editTextChanged, this, [this] {
            if (m_comboValue == ComboValue::Text) UserChanged();
        });
    } else if (auto* check = qobject_cast<QCheckBox*>(field)) {
        connect(check, &QCheckBox::toggled, this, &FieldBinding::UserChanged);
    }
    // The declared length is known only once the row set is open, so it is read again on every
    // open.
    connect(&rows, &RowSet::opened, this, &FieldBinding::ReadDeclaredLength);
    connect(&rows, &RowSet::reset, this, &FieldBinding::Show);
    connect(&rows, &RowSet::currentChanged, this, &FieldBinding::Show);
    connect(&rows, &RowSet::stateChanged, this, &FieldBinding::Show);
    connect(&rows, &RowSet::rowChanged, this, [this](int position) {
        if (position == m_rows.Position()) Show();
    });
    ReadDeclaredLength();
}

void FieldBinding::ReadDeclaredLength() {
    m_declaredLength = m_rows.DeclaredLength(m_rows.ColumnIndex(m_column));
    Show();
}

int FieldBinding::AllowedLength() const {
    // Example: a declared length of 40 with 55 characters stored gives 55; with 10 stored it gives
    // 40.
    if (m_declaredLength <= 0) return 0;
    // A longer text stored before stays whole (what is shown is what is stored); it may only shrink.
    return std::max(m_declaredLength, int(m_rows.Text(m_column).size()));
}

void FieldBinding::CutToAllowedLength() {
    const int allowed = AllowedLength();
    QTextCursor cursor;
    if (auto* edit = qobject_cast<QTextEdit*>(m_field.data()))
        cursor = edit->textCursor();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_field.data()))
        cursor = plain->textCursor();
    // Only QTextEdit and QPlainTextEdit get here with a cursor; a QLineEdit is held back by
    // setMaxLength in Show instead.
    if (allowed <= 0 || cursor.isNull()) return;
    const int length = cursor.document()->characterCount() - 1;  // without the closing paragraph mark
    if (length <= allowed) return;
    // The excess is what was just typed or pasted, which ends at the caret.
    const int excess = length - allowed;
    // Example: allowed 10, length 14 and caret at 12 after a paste give an excess of 4, so
    // positions 8..12 go. With the caret at 2, before the excess could end, the last 4 characters
    // go instead.
    const int end = cursor.position() >= excess ? cursor.position() : length;
    cursor.setPosition(end - excess);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (auto* edit = qobject_cast<QTextEdit*>(m_field.data())) edit->setTextCursor(cursor);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_field.data())) plain->setTextCursor(cursor);
}

void FieldBinding::SetReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    Show();
}

void FieldBinding::Show() {
    QWidget* field = m_field;
    // The QPointer turns null once the widget is destroyed, and m_showing stops a reload started
    // from inside another.
    if (!field || m_showing) return;
    m_showing = true;
    const bool hasRow = m_rows.IsOpen() && m_rows.Position() >= 0;
    // With no current row the field cannot be changed, whatever SetReadOnly said.
    const bool readOnly = m_readOnly || !hasRow;
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        const QString text = m_rows.Text(m_column);
        const int allowed = AllowedLength();
        line->setMaxLength(allowed > 0 ? allowed : 32767);  // 32767: QLineEdit's own default
        if (line->text() != text) line->setText(text);      // keeps the caret while the user types
        line->setReadOnly(readOnly);
    } else if (auto* edit = qobject_cast<QTextEdit*>(field)) {
        const QString text = m_rows.Text(m_column);
        if (edit->toPlainText() != text) edit->setPlainText(text);
        edit->setReadOnly(readOnly);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        const QString text = m_rows.Text(m_column);
        if (plain->toPlainText() != text) plain->setPlainText(text);
        plain->setReadOnly(readOnly);
    } else if (auto* time = qobject_cast<QTimeEdit*>(field)) {
        const QTime value = m_rows.Time(m_column);
        time->setTime(value.isValid() ? value : QTime(0, 0));
        time->setReadOnly(readOnly);
    } else if (auto* date = qobject_cast<QDateTimeEdit*>(field)) {
        const QDate value = m_rows.Date(m_column);
        // With a special value text set, the minimum date shows as that text, and FieldValue turns
        // it back into NULL.
        date->setDate(value.isValid() ? value : date->minimumDate());
        date->setReadOnly(readOnly);
    } else if (auto* combo = qobject_cast<QComboBox*>(field)) {
        if (m_comboValue == ComboValue::Index) {
            const int index = m_rows.IsNull(m_column) ? -1 : m_rows.Int(m_column);
            // A NULL, or an index outside the items (5 with 3 items), shows no item.
            combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
        } else {
            const QString text = m_rows.Text(m_column);
            const int index = combo->findText(text, Qt::MatchFixedString);
            if (index >= 0) combo->setCurrentIndex(index);
            // An editable combo box shows the stored text even when no item matches it; a fixed
            // one then shows no item.
            if (combo->isEditable())
                combo->setEditText(text);
            else if (index < 0)
                combo->setCurrentIndex(-1);
        }
        // Combo boxes and check boxes have no read-only mode, so they are disabled instead.
        combo->setEnabled(!readOnly);
    } else if (auto* check = qobject_cast<QCheckBox*>(field)) {
        check->setChecked(m_rows.Bool(m_column));
        check->setEnabled(!readOnly);
    }
    m_showing = false;
}

QVariant FieldBinding::FieldValue() const {
    QWidget* field = m_field;
    if (auto* line = qobject_cast<QLineEdit*>(field)) return line->text();
    if (auto* edit = qobject_cast<QTextEdit*>(field)) return edit->toPlainText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) return plain->toPlainText();
    if (auto* time = qobject_cast<QTimeEdit*>(field)) return time->time();
    if (auto* date = qobject_cast<QDateTimeEdit*>(field)) {
        // The special value text stands for no date.
        if (!date->specialValueText().isEmpty() && date->date() == date->minimumDate()) return {};
        return date->date();
    }
    if (auto* combo = qobject_cast<QComboBox*>(field)) {
        if (m_comboValue == ComboValue::Text) return combo->currentText();
        return combo->currentIndex() < 0 ? QVariant() : QVariant(combo->currentIndex());
    }
    if (auto* check = qobject_cast<QCheckBox*>(field)) return check->isChecked();
    return {};
}

void FieldBinding::UserChanged() {
    if (m_showing || !m_field) return;
    // While the row goes into edit and takes the value, the row set's echoes must not reload the
    // field under the user's caret.
    m_showing = true;
    // Cutting comes first, so the value written already fits the column.
    CutToAllowedLength();
    bool written = false;
    try {
        // Edit runs only when the row can take a value; if it returns false, the edit was refused
        // and written stays false.
        if (!m_readOnly && m_rows.IsOpen() && m_rows.Position() >= 0 && m_rows.Edit()) {
            m_rows.SetValue(m_column, FieldValue());
            written = true;
        }
    } catch (const Error& e) {
        m_showing = false;
        ShowError(e);
    }
    m_showing = false;
    if (!written) Show();  // refused (the row is locked elsewhere): back to the stored value
}

}  // namespace orvex
