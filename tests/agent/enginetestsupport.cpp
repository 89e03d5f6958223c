#include "enginetestsupport.h"

#include "support/coro.h"
#include "support/testenv.h"

namespace mivel::test {

QString TurnRecord::text() const
{
    QString out;
    for (const auto &t : all<EngineEvent::Text>())
        out += t.text;
    return out;
}

QStringList TurnRecord::describe() const
{
    QStringList out;
    for (const EngineEvent &e : events)
        out.append(e.describe());
    if (failure)
        out.append(QStringLiteral("failure(%1)").arg(failure->description()));
    return out;
}

bool TurnRecord::finished() const
{
    return !failure && !events.isEmpty() && events.last().is<EngineEvent::Finished>();
}

namespace {

QCoro::Task<TurnRecord> drain(EngineStream stream, std::function<bool(const EngineEvent &)> onEvent)
{
    TurnRecord record;
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
        if (!*it) {
            record.failure = (*it).error();
            // A failure is the last item.
            co_await ++it;
            if (it != stream.end())
                record.events.append(EngineEvent::text(QStringLiteral("<item after failure>")));
            co_return record;
        }
        record.events.append(**it);
        if (onEvent && !onEvent(**it))
            co_return record;
    }
    co_return record;
}

} // namespace

TurnRecord runTurn(EngineStream stream, std::function<bool(const EngineEvent &)> onEvent)
{
    return await(drain(std::move(stream), std::move(onEvent)));
}

QList<ToolSpec> FakeToolHost::toolsForRequest(const EngineRequest &request) const
{
    const_cast<FakeToolHost *>(this)->requests.append(request);
    return tools;
}

QCoro::Task<std::optional<ToolReply>> FakeToolHost::run(EngineRequest request, QString name, QJsonObject arguments)
{
    if (!tokens.contains(request.runToken))
        co_return std::nullopt;
    const Call call{request.runToken, name, arguments};
    calls.append(call);
    if (during)
        during(call);
    co_return reply(call);
}

ToolSpec toolSpec(const QString &name, const QString &description)
{
    return ToolSpec{name, description,
                    QJsonObject{{QStringLiteral("type"), QStringLiteral("object")}, {QStringLiteral("properties"), QJsonObject{}}}};
}

QByteArray sseFixture(const QString &name, bool crlf)
{
    QByteArray bytes = readFixture(QStringLiteral("engines/") + name);
    if (crlf)
        bytes.replace("\n", "\r\n");
    return bytes;
}

QList<QByteArray> pieces(const QByteArray &bytes, qsizetype size)
{
    QList<QByteArray> out;
    for (qsizetype i = 0; i < bytes.size(); i += size)
        out.append(bytes.mid(i, size));
    return out;
}

LoopbackServer::Script sseAnswer(const QList<QByteArray> &dataLines, int delayMs)
{
    auto script = LoopbackServer::Script::chunked(200, "text/event-stream");
    for (const QByteArray &line : dataLines)
        script.chunk("data: " + line + "\n\n", delayMs);
    script.endChunks();
    return script;
}

LoopbackServer::Script fixtureAnswer(const QString &name, qsizetype pieceSize)
{
    return LoopbackServer::Script::chunked(200, "text/event-stream").chunks(pieces(sseFixture(name), pieceSize)).endChunks();
}

HttpEngineTest::HttpEngineTest()
{
    server.setHandler([this](const LoopbackServer::Request &) {
        if (answers.isEmpty())
            return LoopbackServer::Script::complete(500, R"({"error":{"message":"no more answers"}})");
        return answers.takeFirst();
    });
}

} // namespace mivel::test
