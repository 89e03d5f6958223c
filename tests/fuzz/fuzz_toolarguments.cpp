// fuzz-sources: agent/tools/toolarguments.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=2048
//
// libFuzzer target for the tool-argument check: a schema and the arguments of one call, both
// from outside (a remote service's schema, a model's or an outside client's arguments). The input
// is the schema's JSON, a zero byte, then the arguments' JSON; the check must answer without
// crashing, and its answer must name the tool.
#include "agent/tools/toolarguments.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype zero = input.indexOf('\0');
    const QByteArray schemaText = zero < 0 ? input : input.left(zero);
    const QByteArray argumentsText = zero < 0 ? QByteArray() : input.mid(zero + 1);
    const QJsonObject schema = QJsonDocument::fromJson(schemaText).object();
    const QJsonObject arguments = QJsonDocument::fromJson(argumentsText).object();
    const std::optional<QString> error = mivel::argumentTypeError(QStringLiteral("fuzzed_tool"), schema, arguments);
    if (error && !error->startsWith(QStringLiteral("fuzzed_tool wasn't run: ")))
        std::abort();
    // A schema's own arguments against themselves, and nothing at all, are checked too.
    (void)mivel::argumentTypeError(QStringLiteral("fuzzed_tool"), schema, schema);
    (void)mivel::argumentTypeError(QStringLiteral("fuzzed_tool"), QJsonObject(), arguments);
    return 0;
}
