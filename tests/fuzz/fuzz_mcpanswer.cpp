// fuzz-sources: mcp/remotemcp.cpp app/eventstream.cpp mcp/signinrecords.cpp ../tests/fuzz/stubs/remotenetwork.cpp
// fuzz-packages: Qt6Core Qt6Network
// fuzz-libs: -lQCoro6Core -lQCoro6Network
// fuzz-options: -max_len=32768
//
// libFuzzer target for a remote MCP service's answers: the body of a POST, read as JSON (first
// byte even) or as an event stream (odd), then the tools and the tool output in it. An event
// stream read in pieces as it arrives picks the same answer as the whole body; a tool read
// from the list always has a name; an answer, written out again, is never longer than its body with every byte escaped.
// The client's network side is stubs/remotenetwork.cpp, which stops the run if ever reached.
#include "mcp/remotemcp.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using mivel::RemoteMCP;
    if (size < 1)
        return 0;
    const bool stream = data[0] % 2 == 1;
    const QByteArray body(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    const QString type = stream ? QStringLiteral("text/event-stream; charset=utf-8") : QStringLiteral("application/json");
    const auto answer = RemoteMCP::readAnswer(body, type, 1);
    if (stream) {
        mivel::RemoteEventStream pieces(1);
        std::optional<QJsonObject> picked;
        for (qsizetype at = 0; at < body.size() && !picked; at += 7)
            picked = pieces.feed(QByteArrayView(body).sliced(at, std::min<qsizetype>(7, body.size() - at)));
        if (picked && (!answer || *picked != *answer))
            std::abort();
    }
    if (!answer)
        return 0;
    if (QJsonDocument(*answer).toJson(QJsonDocument::Compact).size() > 6 * body.size() + 16) // "\u0013" for a raw control byte
        std::abort();
    const QJsonObject result = answer->value(u"result").toObject();
    for (const QJsonValue &tool : result.value(u"tools").toArray())
        if (const auto read = RemoteMCP::readTool(tool.toObject()); read && read->name.isEmpty())
            std::abort();
    (void)RemoteMCP::readOutput(result);
    return 0;
}
