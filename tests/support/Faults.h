#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QStringList>
#include <cstring>
#include <functional>

#include "core/StepHook.h"

namespace orvex::test {

// While it lives, no file this process writes grows past `bytes`: a write beyond fails as on a
// full disk (the signal the kernel would send is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_old); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
};

// Runs work in a child process, as a kill -9 at a named step would find it: the child is killed the
// moment it passes `step` (nothing after it runs, no destructor, no clean-up). Returns true when the
// child died there; false when it never reached the step.
inline bool RunKilledAt(const QString& step, const std::function<void()>& work) {
    const QByteArray target = step.toUtf8();
    const pid_t child = ::fork();
    if (child == 0) {
        static QByteArray stopAt;
        stopAt = target;
        g_stepHook = [](const char* name) {
            if (stopAt == name) ::raise(SIGKILL);
        };
        try {
            work();
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The steps work passes when it runs to its end, in order (run in a child process, so the work
// leaves its effects there only when they are files).
inline QStringList StepsOf(const std::function<void()>& work) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        static int out;
        out = fds[1];
        g_stepHook = [](const char* name) {
            [[maybe_unused]] const ssize_t n = ::write(out, name, std::strlen(name) + 1);
        };
        try {
            work();
        } catch (...) {
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray all;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) all.append(buffer, n);
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    QStringList steps;
    for (const QByteArray& s : all.split('\0'))
        if (!s.isEmpty()) steps << QString::fromUtf8(s);
    return steps;
}

}  // namespace orvex::test
