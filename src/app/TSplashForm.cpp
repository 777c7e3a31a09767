/*
 * A frameless splash window showing the program's name, its description, the version and the part
 * currently being loaded. SetStage changes the stage label and forces it onto the screen at once,
 * because the windows are built one after another without returning to the event loop in between.
 */
#include "app/TSplashForm.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "app/TAboutForm.h"

namespace orvex {

TSplashForm::TSplashForm(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("splash"));
    setStyleSheet(QStringLiteral(
        "#splash { background: #24466b; border: 1px solid #10243a; } QLabel { color: white; }"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(32, 28, 32, 22);
    auto* name = new QLabel(QStringLiteral("Orvex"), this);
    name->setStyleSheet(QStringLiteral("font-size: 34px; font-weight: bold;"));
    v->addWidget(name, 0, Qt::AlignHCenter);
    v->addWidget(
        new QLabel(QStringLiteral("Система ведення документації та обліку стоматологічного кабінету"), this),
        0, Qt::AlignHCenter);
    v->addSpacing(18);
    ui.version = new QLabel(VersionText(), this);
    v->addWidget(ui.version, 0, Qt::AlignRight);
    auto* caption = new QLabel(QStringLiteral("Заватнаження:"), this);
    v->addWidget(caption);
    ui.stage = new QLabel(QStringLiteral("головне вікно..."), this);
    ui.stage->setStyleSheet(QStringLiteral("font-weight: bold;"));
    v->addWidget(ui.stage);
    // At least 480 pixels wide; the height follows the labels.
    setFixedSize(sizeHint().expandedTo(QSize(480, 0)));
}

void TSplashForm::SetStage(const QString& text) {
    ui.stage->setText(text);
    // Repaints immediately, then lets pending paint events through while keeping user input out.
    ui.stage->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace orvex
