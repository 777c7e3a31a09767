#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/CurrentUser.h"
#include "support/ProgramFolder.h"

class QAction;
class QMainWindow;
class QMenu;
class QTimer;
class QWidget;

namespace orvex::test {

// A network service that only records what the windows ask of it.
class CountingNetwork : public StandAloneNetwork {
public:
    void StartNetwork() override { ++starts; }
    void StopNetwork() override { ++stops; }
    int ConnectedClients() const override { return clients; }
    void ReceiveAnswer(const QString& text) override { answers.append(text); }
    int starts = 0;
    int stops = 0;
    int clients = 0;
    QStringList answers;
};

// The program's windows on a temporary program folder: the language table loaded, a Context with
// its registry, and every window destroyed after the test.
class WindowTest : public ProgramFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void OpenDatabase();
    // Creates every window in start-up order; the connection window opens the database.
    void CreateAll();

    // A users row with the given rights and password; returns its uid.
    int AddUser(const QString& name, const Rights& rights, const QString& password = {});
    // Logs in through the login window, as typed; true when the main window came up.
    bool LogIn(const QString& name, const QString& password = {});

    // Runs `action` as soon as the next modal loop is running (to drive and close a dialog); the
    // watch is the timer, which ends itself once it has run.
    static QTimer* WhenModal(std::function<void()> action);
    // Runs `action` on the next pop-up menu as soon as it is open; the watch is the timer, which
    // ends itself once it has run (delete it when no menu came).
    static QTimer* WhenPopup(std::function<void(QMenu*)> action);
    // Opens a widget's context menu as a right click at `at` does and hands the open menu to `use`
    // (which picks an item with Choose, or looks and closes it). Fails when no menu opens.
    static void OpenContextMenu(QWidget* widget, const QPoint& at, const std::function<void(QMenu*)>& use);
    // An item of an open menu by its text, "Submenu/Item" for one in a submenu; null when absent.
    static QAction* Item(QMenu* menu, const QString& path);
    // Closes an open menu and triggers its item; fails on a missing or disabled item.
    static void Choose(QMenu* menu, const QString& path);
    // The item of a main window's menu bar by its captions without "&", e.g. "Картка/Видалити картку".
    static QAction* MenuItem(QMainWindow* window, const QString& path);

    // Types text key by key as a user would (QTest's key clicks know only ASCII).
    static void Type(QWidget* widget, const QString& text);
    // Where screenshots go: <build>/screens.
    static QString ScreenFolder();
    // Saves what the widget shows as <build>/screens/<name>.png.
    static void SaveScreen(QWidget* widget, const QString& name);

    Windows windows;
    Context ctx{windows};
};

}  // namespace orvex::test
