#pragma once

#include "agent/tools/toolregistry.h"
#include "mcp/approvals.h"
#include "mcp/toolsocket.h"

#include <QMutex>
#include <QStringList>

#include <functional>
#include <memory>

namespace mivel {

class SettingsStore;
class UndoJournal;

// The tool socket's services over the app itself: chat runs get an MCPServer over the whole tool
// registry, outside apps one over the tools they may use under the current sharing settings (asked
// for at every message, and made again only when those tools changed) and an ExternalContext of
// their own; a run token finds the chat
// turn's context through `runs` (the chat's run registry). Main thread.
class AppToolSocketServices final : public ToolSocketServices
{
public:
    // The registry to serve, asked when a server is made (the registry the composition root built, in the app).
    using Registry = std::function<ToolRegistry()>;
    // The tool context the chat registered under a run token; null when there is none.
    using RunContexts = std::function<ToolContextPtr(const QString &runToken)>;

    AppToolSocketServices(Registry registry, SettingsStore &settings, UndoJournal &journal,
                          std::shared_ptr<Approvals> approvals, RunContexts runs);

    [[nodiscard]] McpHandlerPtr makeServer(const McpServerInfo &info) override;
    [[nodiscard]] McpContextPtr runContext(const QString &runToken) override;
    [[nodiscard]] McpContextPtr newOutsideContext(const QString &clientName) override;

private:
    Registry m_registry;
    SettingsStore &m_settings;
    UndoJournal &m_journal;
    std::shared_ptr<Approvals> m_approvals;
    RunContexts m_runs;

    // The last outside server made, and what it was made of.
    struct OutsideServer {
        QString name;
        QString instructions;
        QList<const MivanTool *> tools;
        const ActivityLogSink *activityLog = nullptr;
        McpHandlerPtr server;
    };
    QMutex m_outsideLock;
    OutsideServer m_outside;
};

} // namespace mivel
