#include "app/entry.h"

namespace mivel {

EntryChoice chooseEntry(const QStringList &arguments)
{
    // Only the first "--mcp-bridge" counts; without its two values the form is ignored.
    const qsizetype i = arguments.indexOf(QStringLiteral("--mcp-bridge"));
    if (i >= 0 && i + 2 < arguments.size())
        return {EntryChoice::Kind::EngineBridge, arguments.at(i + 1), arguments.at(i + 2)};
    if (arguments.contains(QStringLiteral("--mcp")))
        return {EntryChoice::Kind::ExternalBridge, {}, {}};
    return {};
}

} // namespace mivel
