#pragma once

#include "agent/engines/engine.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace mivel {

// A tool as the model sees it: its name, what it does and the JSON schema of its arguments.
struct ToolSpec {
    QString name;
    QString description;
    QJsonObject schema;
};

// What a tool call gives back to the model.
// A picture that goes with a tool's reply (look_at_screen's capture in the data folder's
// "screens"): the saved file, its media type and its bytes. Engines whose API takes images in
// tool results send it as an image block; the others send the text alone, which names the file.
struct ToolImage {
    QString path;
    QByteArray mediaType; // "image/png"
    QByteArray data;
    bool operator==(const ToolImage &) const = default;
};

struct ToolReply {
    QString text;
    bool isError = false;
    std::optional<ToolImage> image = std::nullopt;
    bool operator==(const ToolReply &) const = default;
};

// A tool's JSON reply, written by the one JSON text writer (app/jsontext.h). When the object
// can't be written the reply says so with the error flag set, so a broken result never reaches
// the model as an empty success.
[[nodiscard]] ToolReply jsonReply(const QJsonObject &object);

// The reply to a call of a tool the request didn't offer, which didn't run: `why` (a sentence,
// may be empty) says what keeps it back.
[[nodiscard]] ToolReply notOfferedReply(const QString &name, const QString &why = {});

// What the in-process engines need of the conversation and the tool framework: the tools a
// request may offer, and running one tool in the turn registered under a run token. The
// composition root provides the real one (the run registry, the shared tool registry and its
// request filter); tests use a double.
class ToolHost
{
public:
    virtual ~ToolHost() = default;

    // The tools offered to the model for `request`, in the registry's order.
    [[nodiscard]] virtual QList<ToolSpec> toolsForRequest(const EngineRequest &request) const = 0;

    // Runs a tool the model called while answering `request`, in the tool context registered
    // under its run token; none when no turn is registered under it (then nothing runs). A tool
    // that `request` did not offer never runs: the reply says so with isError set, as do unknown
    // names, declined confirmations and tool errors. Never fails otherwise.
    [[nodiscard]] virtual QCoro::Task<std::optional<ToolReply>>
    run(EngineRequest request, QString name, QJsonObject arguments) = 0;
};

// Runs one tool call the model made while answering `request`: the input is JSON text (an
// object; anything else runs the tool with no arguments). A run token with no turn gives "Mivel
// lost track of this conversation." as an error reply. Never fails.
[[nodiscard]] QCoro::Task<ToolReply> runTool(std::shared_ptr<ToolHost> host, QString name, QString inputJson,
                                             EngineRequest request);

} // namespace mivel
