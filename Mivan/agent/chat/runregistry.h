#pragma once

// The one table from run token to the tool context of a live chat turn. A coding-agent engine
// runs as a child process and calls the app's tools back over the tool socket naming only its
// run token; the in-process engines' tool calls carry it too. Registered by the chat just
// before an engine run starts, removed just after the turn finishes. Used from any thread:
// every access holds the lock, a lookup only while it copies the table.

#include "agent/engines/locked.h"
#include "agent/tools/toolcontext.h"

#include <QHash>
#include <QString>

namespace mivel {

class RunRegistry
{
public:
    RunRegistry() = default;
    RunRegistry(const RunRegistry &) = delete;
    RunRegistry &operator=(const RunRegistry &) = delete;

    // A fresh token: a random (version 4) UUID from the system's cryptographic source, upper-case
    // 8-4-4-4-12. Whoever knows a live token can act as that turn, so it must not be guessable.
    [[nodiscard]] static QString newRunToken();

    void add(const QString &token, ToolContextPtr context);
    // The context registered under `token`; null for one never registered or already removed.
    [[nodiscard]] ToolContextPtr context(const QString &token) const;
    void remove(const QString &token);
    [[nodiscard]] qsizetype count() const;

private:
    Locked<QHash<QString, ToolContextPtr>> m_runs;
};

} // namespace mivel
