#include "scheduling/NameDropDown.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace orvex {

NameDropDownKeys::NameDropDownKeys(QComboBox* box, std::function<void()> accept)
    : QObject(box), m_box(box), m_view(box->view()), m_viewport(box->view()->viewport()), m_accept(std::move(accept)) {
    box->view()->installEventFilter(this);
    box->view()->viewport()->installEventFilter(this);
    // Enter while the completion list is open reaches the field past its event filters.
    connect(box->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (m_box->isVisible()) m_accept();
    });
}

void NameDropDownKeys::Open() {
    m_chosen = false;
    m_box->showPopup();
    // Ahead of the list's own handling, which the opening may have installed anew.
    m_box->view()->removeEventFilter(this);
    m_box->view()->installEventFilter(this);
}

bool NameDropDownKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched == m_viewport) m_chosen = true;
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (watched != m_view || !keyEvent) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = event->type() == QEvent::ShortcutOverride &&
                       (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
    if (enter && !m_chosen) {
        // The list takes Enter as a choice of its highlighted row before the key arrives; here the
        // key arrives, and books the field.
        key->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            m_chosen = true;
            return false;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_chosen) return false;  // the row the user went to becomes the name
            m_box->hidePopup();
            m_accept();
            return true;
        case Qt::Key_Escape:
        case Qt::Key_F4:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return false;
        default:
            break;
    }
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    // Letters, Backspace, the caret keys: the name field's.
    m_box->hidePopup();
    QLineEdit* field = m_box->lineEdit();
    field->setFocus();
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
    QApplication::sendEvent(field, &copy);
    return true;
}

}  // namespace orvex
