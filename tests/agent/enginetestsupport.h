#pragma once

#include "agent/engines/engine.h"
#include "agent/engines/toolhost.h"

#include "support/loopbackserver.h"
#include "platform/memorysecretstore.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QList>
#include <QSet>

#include <functional>
#include <optional>

#include <ostream>

// Readable Qt texts in test failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace mivel {
inline void PrintTo(const EngineFailure &failure, std::ostream *os)
{
    *os << "failure(" << int(failure.kind) << ", \"" << failure.message.toStdString() << "\")";
}
inline void PrintTo(const EngineEvent &event, std::ostream *os)
{
    *os << event.describe().toStdString();
}
} // namespace mivel

namespace mivel::test {

// Everything one engine turn gave: its events, and the failure it ended with (if any).
struct TurnRecord {
    QList<EngineEvent> events;
    std::optional<EngineFailure> failure;

    [[nodiscard]] QString text() const;                 // all text pieces joined
    [[nodiscard]] QStringList describe() const;         // events as readable lines
    [[nodiscard]] bool finished() const;                 // the last event is Finished and no failure
    template<class T>
    [[nodiscard]] QList<T> all() const
    {
        QList<T> out;
        for (const EngineEvent &e : events)
            if (const T *p = e.as<T>())
                out.append(*p);
        return out;
    }
};

// Runs the stream to its end on a nested event loop. `onEvent` may act between events (cancel
// the handle, stop reading by returning false).
TurnRecord runTurn(EngineStream stream, std::function<bool(const EngineEvent &)> onEvent = {});

// A tool host double: a fixed list of tools, one registered run token, and replies by tool name.
class FakeToolHost : public ToolHost
{
public:
    struct Call {
        QString runToken;
        QString name;
        QJsonObject arguments;
    };

    QList<ToolSpec> tools;
    QSet<QString> tokens{QStringLiteral("run-1")};
    std::function<ToolReply(const Call &)> reply = [](const Call &c) {
        return ToolReply{QStringLiteral("ran ") + c.name, false};
    };
    // Runs while a tool "works" (for cancelling mid-tool).
    std::function<void(const Call &)> during;
    QList<Call> calls;
    QList<EngineRequest> requests;

    QList<ToolSpec> toolsForRequest(const EngineRequest &request) const override;
    QCoro::Task<std::optional<ToolReply>> run(EngineRequest request, QString name, QJsonObject arguments) override;
};

// A tool description with an object schema.
ToolSpec toolSpec(const QString &name, const QString &description);

// The body of a fixture, with every LF written as CR LF when asked.
QByteArray sseFixture(const QString &name, bool crlf = false);

// Splits an SSE body into pieces of `size` bytes, to stream it in small chunks.
QList<QByteArray> pieces(const QByteArray &bytes, qsizetype size);

// One streamed SSE answer with the given events (each "data: <json>" plus a blank line).
LoopbackServer::Script sseAnswer(const QList<QByteArray> &dataLines, int delayMs = 0);

// A recorded stream fixture answered in chunks of `pieceSize` bytes.
LoopbackServer::Script fixtureAnswer(const QString &name, qsizetype pieceSize = 64);

// What every HTTP engine test needs: a secret store, a tool host double, a loopback server that
// gives `answers` one per request in order (a 500 when they run out), and a network session.
class HttpEngineTest : public ::testing::Test
{
protected:
    HttpEngineTest();

    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<FakeToolHost> tools = std::make_shared<FakeToolHost>();
    LoopbackServer server;
    QNetworkAccessManager session;
    QList<LoopbackServer::Script> answers;
};

} // namespace mivel::test
