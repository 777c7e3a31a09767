/*
 * Drives the program's windows in tests the way a user would. SetUp prepares the calendars and
 * language as the program does at start, and CreateAll then builds the windows, with the
 * connection window opening the database. TearDown destroys the windows before closing the
 * database and freeing the language. Dialogs and pop-up menus run their own event loops, so
 * WhenModal and WhenPopup poll with short timers that act once such a window appears.
 * OpenContextMenu, Item, Choose and MenuItem find menu items by caption with the & marks removed,
 * while Type and SaveScreen send keystrokes and save screenshots.
 */
#include "support/WindowTest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/Fmt.h"
#include "core/Lang.h"
#include "core/Paths.h"
#include "app/TMainForm.h"
#include "core/Ukrainian.h"
#include "users/Digest.h"
#include "users/TLoginForm.h"

namespace orvex::test {

void WindowTest::SetUp() {
    ProgramFolderTest::SetUp();
    // As the program starts: Ukrainian calendars and Qt's own texts.
    UseUkrainian();
    LoadLanguage(LanguagePath());
}

void WindowTest::TearDown() {
    // The windows are destroyed first, while the database and language they were built with are
    // still there.
    DestroyWindows(ctx);
    ctx.db.Close();
    FreeLanguage();
    ProgramFolderTest::TearDown();
}

void WindowTest::OpenDatabase() {
    ctx.db.Open(Path("data/data.base"));
}

void WindowTest::CreateAll() {
    // As the program starts: the connection window opens the database.
    CreateConnectionWindows(ctx);
    // ASSERT returns only from this function, so a caller must check HasFatalFailure before going
    // on.
    ASSERT_TRUE(ctx.db.IsOpen());
    CreateWindows(ctx);
}

int WindowTest::AddUser(const QString& name, const Rights& r, const QString& password) {
    // Each right becomes a True or False literal, in the same order as the columns named in the
    // INSERT.
    auto flag = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    const QString flags = flag(r.allreg) + u',' + flag(r.ctrlviz) + u',' + flag(r.rep) + u',' +
                          flag(r.medit) + u',' + flag(r.vedit) + u',' + flag(r.pvis);
    // The name is passed through SqlText, and the password is stored only as PasswordDigest's
    // result.
    ctx.db.Exec("INSERT INTO users(uname,upass,allreg,ctrlviz,rep,medit,vedit,pvis) VALUES(" + SqlText(name) +
                ",'" + PasswordDigest(password) + "'," + flags + u')');
    return int(ctx.db.LastInsertId());
}

bool WindowTest::LogIn(const QString& name, const QString& password) {
    TLoginForm* login = windows.login.get();
    login->show();
    // The user is picked from the login window's list by exact text. A missing name fails the
    // expectation and sets the index to -1.
    const int position = login->ui.users->findText(name);
    EXPECT_GE(position, 0) << name.toStdString();
    login->ui.users->setCurrentIndex(position);
    login->ui.password->setText(password);
    login->Enter();
    // Success is read from the windows themselves: the main window shown and the login window
    // hidden.
    return windows.main->isVisible() && !login->isVisible();
}

QTimer* WindowTest::WhenModal(std::function<void()> action) {
    // Polls until a modal dialog is up, however many loops the code under test runs before it.
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    // The timer fires every 5 ms until a modal widget is active, then stops and schedules its own
    // deletion before running the action, so the action runs only once.
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (!QApplication::activeModalWidget()) return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
    return timer;
}

QTimer* WindowTest::WhenPopup(std::function<void(QMenu*)> action) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // Only a QMenu counts; any other pop-up leaves the timer waiting.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        timer->stop();
        timer->deleteLater();
        action(menu);
    });
    timer->start();
    return timer;
}

void WindowTest::OpenContextMenu(QWidget* widget, const QPoint& at, const std::function<void(QMenu*)>& use) {
    bool opened = false;
    // The QPointer turns null once the timer deletes itself, so the check below never touches a
    // freed timer.
    const QPointer<QTimer> watch = WhenPopup([&](QMenu* menu) {
        opened = true;
        use(menu);
        if (menu->isVisible()) menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    // When the widget runs the menu in its own loop, the timer fires inside this call, and opened
    // is set before the call returns.
    QApplication::sendEvent(widget, &event);
    if (!opened) delete watch.data();  // it would act on a later menu, long after this frame
    EXPECT_TRUE(opened) << "no context menu";
}

QAction* WindowTest::Item(QMenu* menu, const QString& path) {
    QAction* found = nullptr;
    for (const QString& caption : path.split(u'/')) {
        if (!menu) return nullptr;
        found = nullptr;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && QString(a->text()).remove(u'&') == caption) found = a;
        if (!found) return nullptr;
        // The next caption is looked up in this item's submenu; an item without one makes any
        // further caption return null.
        menu = found->menu();
    }
    return found;
}

void WindowTest::Choose(QMenu* menu, const QString& path) {
    QAction* item = Item(menu, path);
    // The menu is closed before the checks, so it is not left open when an assertion fails.
    menu->close();
    ASSERT_TRUE(item) << path.toStdString();
    ASSERT_TRUE(item->isEnabled()) << path.toStdString();
    item->trigger();
}

QAction* WindowTest::MenuItem(QMainWindow* window, const QString& path) {
    const QStringList captions = path.split(u'/');
    QList<QAction*> actions = window->menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& caption : captions) {
        found = nullptr;
        for (QAction* a : actions)
            if (QString(a->text()).remove(u'&') == caption) found = a;
        if (!found) return nullptr;
        // An item without a submenu leaves no actions, so any further caption fails to match.
        actions = found->menu() ? found->menu()->actions() : QList<QAction*>();
    }
    return found;
}

void WindowTest::Type(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        // Key_unknown with the character as its text lets a widget insert letters that no key code
        // names, such as Cyrillic ones.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

QString WindowTest::ScreenFolder() {
    return QStringLiteral(ORVEX_SCREEN_DIR);
}

void WindowTest::SaveScreen(QWidget* widget, const QString& name) {
    const QString folder = ScreenFolder();
    QDir().mkpath(folder);
    // Layout changes made while showing (rows hidden by the loaded settings) settle first.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(widget->grab().save(folder + u'/' + name + ".png")) << name.toStdString();
}

}  // namespace orvex::test
