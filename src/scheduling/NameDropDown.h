#pragma once

#include <QObject>
#include <functional>

class QComboBox;

namespace orvex {

// The keyboard of a booking's patient drop-down. Typed letters reach the name field also while the
// list is open (the list's own letter search would swallow them), and Enter books the name in the
// field; a row of the list counts only when the user moved to it himself, not the one the list
// happens to highlight on opening.
class NameDropDownKeys : public QObject {
public:
    NameDropDownKeys(QComboBox* box, std::function<void()> accept);

    // Drops the list down with nothing in it chosen yet.
    void Open();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* m_box;
    // Compared by address only: events arrive also while the drop-down is being destroyed.
    QObject* m_view;
    QObject* m_viewport;
    std::function<void()> m_accept;
    bool m_chosen = false;
};

}  // namespace orvex
