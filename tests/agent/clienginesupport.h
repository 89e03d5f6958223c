#pragma once

// Helpers for the tests of the command-line engines: reading an engine stream to its end,
// fake agent programs that record how they were started, and checks on process groups.

#include "agent/engines/engine.h"
#include "support/fakeprograms.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>
#include <optional>

#include <csignal>
#include <ostream>
#include <sys/types.h>

// Readable test failures for Qt's text types.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", \"" : "\"") << list.at(i).toStdString() << '"';
    *os << '}';
}

namespace mivel::test {

// The events in their readable form ("text(\"Hi\")").
inline QStringList described(const QList<EngineEvent> &events)
{
    QStringList out;
    for (const EngineEvent &e : events)
        out << e.describe();
    return out;
}

struct StreamOutcome {
    QList<EngineEvent> events;
    std::optional<EngineFailure> failure;
    [[nodiscard]] QStringList described() const { return test::described(events); }
    [[nodiscard]] QString text() const
    {
        QString all;
        for (const EngineEvent &e : events)
            if (const auto *t = e.as<EngineEvent::Text>())
                all += t->text;
        return all;
    }
};

// What to do on each event; return false to stop reading (dropping the stream).
using EventHook = std::function<bool(const EngineEvent &)>;

QCoro::Task<StreamOutcome> drainStream(EngineStream stream, EventHook hook = {});

inline StreamOutcome runTurn(const Engine &engine, EngineRequest request,
                             std::shared_ptr<RunHandle> handle = RunHandle::make(), EventHook hook = {})
{
    return QCoro::waitFor(drainStream(engine.stream(std::move(request), std::move(handle)), std::move(hook)));
}

// A fake agent program: a shell script whose every run records, in its own folder
// <log>/runN: its arguments (NUL-separated, "args"), standard input ("stdin"), current folder
// ("cwd"), a few environment variables ("env"), what standard input is ("stdinkind"), and the
// prompt file it was given (its mode, its folder's mode, its text), then runs `body`.
// "--version", "--help" and "exec --help" answer from `version` and `help`.
class FakeAgent
{
public:
    FakeAgent(FakePrograms &programs, const QString &name, const QByteArray &body,
              const QByteArray &help = {}, const QByteArray &version = "2.1.351 (Claude Code)");

    [[nodiscard]] QString path() const { return m_path; }
    [[nodiscard]] QString logFolder() const { return m_log.path(); }
    [[nodiscard]] int runs() const;
    [[nodiscard]] QStringList arguments(int run = 1) const;
    [[nodiscard]] QByteArray file(const QString &name, int run = 1) const;
    [[nodiscard]] QMap<QString, QString> environment(int run = 1) const;
    // The pid of a process the body started in the background ("$run/grandchild").
    [[nodiscard]] pid_t grandchild(int run = 1) const;
    // How many times "--help" (or "exec --help") was asked.
    [[nodiscard]] int helpProbes() const;

private:
    QTemporaryDir m_log;
    QString m_path;
};

// A shell fragment that prints a fixture of tests/fixtures.
QByteArray catFixture(const QString &relative);

// Waits until the process is gone (or a zombie waiting for its parent).
bool waitUntilGone(pid_t pid, int milliseconds = 5000);

// Each time an agent started the app's MCP bridge during this test program: its arguments.
// (The bridge is a stand-in that records them and exits; see setBridgeExecutable.)
QList<QStringList> bridgeCalls();

// The value after `option` in an argument list.
std::optional<QString> valueAfter(const QStringList &arguments, const QString &option);

} // namespace mivel::test
