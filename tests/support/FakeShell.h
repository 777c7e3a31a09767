#pragma once

#include <QDate>
#include <QStringList>

#include "core/Context.h"
#include "core/Shell.h"

namespace orvex::test {

// A main window that records what the windows ask of it. It stands in for the context's shell while
// it exists and gives the place back afterwards.
class FakeShell : public Shell {
public:
    explicit FakeShell(Context& ctx) : m_ctx(ctx), m_previous(ctx.shell) { ctx.shell = this; }
    ~FakeShell() override { m_ctx.shell = m_previous; }
    FakeShell(const FakeShell&) = delete;
    FakeShell& operator=(const FakeShell&) = delete;

    void OpenCardById(int pid) override { opened << QString::number(pid); }
    void OpenCardByName(const QString& name) override { opened << name; }
    void SwitchUser() override { ++userSwitches; }
    void LoggedIn() override { ++logins; }
    bool IsShown() const override { return shown; }
    QDate ChosenDay() const override { return day; }
    void EndProgram() override { ++endings; }

    QStringList opened;  // the cards asked for, by number or name
    int userSwitches = 0;
    int logins = 0;
    int endings = 0;
    bool shown = true;
    QDate day;

private:
    Context& m_ctx;
    Shell* m_previous;
};

}  // namespace orvex::test
