#pragma once

// The values every tool and every caller of the tool registry share: how risky a tool is, what
// it asks the user to approve, and the error a tool gives for bad arguments or a failed run.

#include "app/jsoncodec.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace mivel {

// The decoded JSON object of one tool call, as the model (or an outside client) wrote it.
// Tools read it only through the argument readers (toolarguments.h).
using ToolArguments = QJsonObject;

// How much a tool can change. The registry asks the user before a `Change` or `Dangerous`
// tool runs; a `Dangerous` one's request is marked so that nothing approves it by itself.
enum class Risk { Safe, Change, Dangerous };

// "safe", "change", "dangerous"
[[nodiscard]] QString riskName(Risk risk);
// The risk with that raw name; none for any other text.
[[nodiscard]] std::optional<Risk> riskFromName(const QString &name);

// What a tool asks the user to approve. `dangerous` and `mustAsk` are filled in by the registry:
// whatever the tool puts there is replaced.
struct ConfirmRequest {
    QString title;        // the question, e.g. "Run a command?"; also the declined reply's and the activity's title
    QString detail;       // one line under the title
    QStringList items;    // the things affected, one per row
    QString confirmLabel; // the approve button
    bool destructive = false;
    bool dangerous = false;
    std::optional<QString> mustAsk; // why no automatic approval may answer this request
    QStringList touches{}; // what running it reaches, as the card says it ("writes files", "uses the network")
    bool operator==(const ConfirmRequest &) const = default;
};

// A tool's failure, in words written for the user and the model ("No command given.").
struct ToolError {
    QString message;
    bool operator==(const ToolError &) const = default;
};

} // namespace mivel

namespace mivel::json {
template<>
struct EnumNames<Risk> {
    static constexpr std::pair<Risk, const char *> values[] = {
        {Risk::Safe, "safe"}, {Risk::Change, "change"}, {Risk::Dangerous, "dangerous"}};
};
} // namespace mivel::json
