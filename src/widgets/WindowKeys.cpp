#include "widgets/WindowKeys.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include "core/Context.h"
#include "core/Shell.h"

namespace orvex {
namespace {

class EndProgramKey : public QObject {
public:
    EndProgramKey(QWidget* window, Context& ctx) : QObject(window), m_window(window), m_ctx(ctx) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window || event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_F10)
            return false;
        if (auto* dialog = qobject_cast<QDialog*>(m_window))
            dialog->reject();
        else
            m_window->close();
        // The shell also lets go of a modal wait for the database; without one, only the loop ends.
        if (m_ctx.shell)
            m_ctx.shell->EndProgram();
        else
            QCoreApplication::quit();
        return true;
    }

private:
    QWidget* m_window;
    Context& m_ctx;
};

}  // namespace

void AddEndProgramKey(QWidget* window, Context& ctx) {
    window->installEventFilter(new EndProgramKey(window, ctx));
}

}  // namespace orvex
