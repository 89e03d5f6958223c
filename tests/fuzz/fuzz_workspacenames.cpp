// fuzz-sources: agent/panel/quickcommand.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=65536
//
// libFuzzer target: the workspace names the quick commands read from "workspaces.json", a file
// in the data folder anyone with the user's rights can edit. Nothing may crash; every name is
// non-empty and trimmed, and the "/" list built over them keeps at most eight entries, each
// named "Open workspace " and a name.
#include "agent/panel/quickcommand.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList names = mivel::quickWorkspaceNames(json);
    for (const QString &name : names)
        if (name.isEmpty() || name != name.trimmed())
            abort();
    mivel::QuickCommandActions actions;
    actions.workspaceNames = [&names] { return names; };
    actions.openWorkspace = [](const QString &) {};
    for (const QString &text : {QStringLiteral("/"), QStringLiteral("/a"), QStringLiteral("/workspace")}) {
        const std::optional<QList<mivel::QuickCommand>> found = mivel::matchingQuickCommands(text, actions);
        if (!found || found->size() > 8)
            abort();
        for (const mivel::QuickCommand &command : *found)
            if (!command.title.startsWith(QStringLiteral("Open workspace ")))
                abort();
    }
    return 0;
}
