/*
 * Builds the about dialog: a vertical column of white labels on a dark background with the
 * program's name, a two-line description, the version text, the database in use and a clickable
 * web address, followed by a close button. The web address label is watched by the dialog's own
 * event filter. That filter turns the link red while the mouse is over it, turns it white again
 * when the mouse leaves, and opens the address in the desktop's browser when a mouse button is
 * released over it. VersionText supplies the version label.
 */
#include "app/TAboutForm.h"

#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/ServerSettings.h"
#include "widgets/WindowKeys.h"

namespace orvex {
namespace {

const char* const kWebSite = "https://orvex.com.ua";

// The whole style sheet is replaced on each call, so the underline is restated with every colour.
// Only the colour differs between the hover and normal looks.
void SetLinkColour(QLabel* link, const char* colour) {
    link->setStyleSheet(
        QStringLiteral("color: %1; text-decoration: underline;").arg(QString::fromLatin1(colour)));
}

}  // namespace

QString VersionText() {
    return QStringLiteral("Версія: 8.0 b59");
}

TAboutForm::TAboutForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Система ведення документації та обліку \"Orvex\""));
    // Selected by name: a type selector would need the namespaced class name, and without the dark
    // background the white texts were unreadable.
    setObjectName(QStringLiteral("about"));
    setStyleSheet(QStringLiteral("#about { background: #24466b; } QLabel { color: white; }"));

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(28, 24, 28, 18);
    auto* name = new QLabel(QStringLiteral("Orvex"), this);
    name->setStyleSheet(QStringLiteral("font-size: 30px; font-weight: bold; color: white;"));
    v->addWidget(name, 0, Qt::AlignHCenter);
    v->addSpacing(8);
    v->addWidget(new QLabel(QStringLiteral("Система \"Orvex\" розроблена для полегшення роботи"), this), 0,
                 Qt::AlignHCenter);
    v->addWidget(new QLabel(QStringLiteral("в стоматологічних кабінетах."), this), 0, Qt::AlignHCenter);
    v->addSpacing(12);
    ui.version = new QLabel(VersionText(), this);
    v->addWidget(ui.version, 0, Qt::AlignHCenter);
    // The text comes from the database the context holds at the moment the dialog is built. It is
    // not refreshed later.
    ui.database = new QLabel(DatabaseDescription(m_ctx.db), this);
    ui.database->setWordWrap(true);
    ui.database->setAlignment(Qt::AlignHCenter);
    v->addWidget(ui.database);
    ui.link = new QLabel(QString::fromLatin1(kWebSite), this);
    ui.link->setCursor(Qt::PointingHandCursor);
    SetLinkColour(ui.link, "white");
    // The dialog filters its own link label, so hover and click on the label reach eventFilter
    // below.
    ui.link->installEventFilter(this);
    AddEndProgramKey(this, m_ctx);  // Esc closes, F10 ends the program
    v->addWidget(ui.link, 0, Qt::AlignHCenter);
    v->addSpacing(12);
    auto* close = new QPushButton(QStringLiteral("Закрити"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    v->addWidget(close, 0, Qt::AlignHCenter);
    // The width is at least 440 pixels and the height is whatever the layout asks for. Both are
    // then fixed, so the dialog cannot be resized.
    setFixedSize(sizeHint().expandedTo(QSize(440, 0)));
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
    // Events for any other watched object pass straight through.
    if (watched == ui.link) {
        if (event->type() == QEvent::Enter) SetLinkColour(ui.link, "red");
        if (event->type() == QEvent::Leave) SetLinkColour(ui.link, "white");
        // The address opens on release, not on press, which is the usual click behaviour for a
        // link.
        if (event->type() == QEvent::MouseButtonRelease)
            QDesktopServices::openUrl(QUrl(QString::fromLatin1(kWebSite)));
    }
    // The filter never consumes an event. Even after a hover change or an opened link, the event
    // goes on to QDialog's handling.
    return QDialog::eventFilter(watched, event);
}

}  // namespace orvex
