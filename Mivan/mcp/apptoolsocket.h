#pragma once

#include "agent/tools/toolregistry.h"
#include "mcp/approvals.h"
#include "mcp/toolsocket.h"

#include <QMetaObject>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace mivel {

class SettingsStore;
class UndoJournal;

// The tool socket's services over the app itself: chat runs get an MCPServer over the whole tool
// registry, outside apps one over the tools they may use under the current sharing settings and an
// ExternalContext of their own; a run token finds the chat turn's context through `runs` (the
// chat's run registry). The outside server is asked for at every message of an outside app, from
// the socket's thread too: it is made once and made again only when the registry or an "ext."
// setting changed since (a generation the settings' change signal moves on), so a message costs
// a comparison, never a walk over the registry. Made on the main thread; makeServer is safe from
// any thread.
class AppToolSocketServices final : public ToolSocketServices
{
public:
    // The registry to serve, asked when a server is made (the registry the composition root built, in the app).
    using Registry = std::function<ToolRegistry()>;
    // The tool context the chat registered under a run token; null when there is none.
    using RunContexts = std::function<ToolContextPtr(const QString &runToken)>;

    AppToolSocketServices(Registry registry, SettingsStore &settings, UndoJournal &journal,
                          std::shared_ptr<Approvals> approvals, RunContexts runs);
    ~AppToolSocketServices() override;
    AppToolSocketServices(const AppToolSocketServices &) = delete;
    AppToolSocketServices &operator=(const AppToolSocketServices &) = delete;

    [[nodiscard]] McpHandlerPtr makeServer(const McpServerInfo &info) override;
    [[nodiscard]] McpContextPtr runContext(const QString &runToken) override;
    [[nodiscard]] McpContextPtr newOutsideContext(const QString &clientName) override;

private:
    Registry m_registry;
    SettingsStore &m_settings;
    UndoJournal &m_journal;
    std::shared_ptr<Approvals> m_approvals;
    RunContexts m_runs;

    // The last outside server made, and what it was made of: the registry (kept, so that another
    // one is never taken for it), the settings' generation read before they were, and the info.
    // Its server is never changed once made (a new one replaces it), so it is read anywhere.
    struct OutsideServer {
        std::optional<ToolRegistry> registry;
        quint64 settingsGeneration = 0;
        QString name;
        QString instructions;
        McpHandlerPtr server;
    };
    QMutex m_outsideLock;
    OutsideServer m_outside;
    // Moved on by every change of an "ext." setting, after the new value is stored; shared with
    // the change signal's handler, which runs on the thread that changed the setting.
    std::shared_ptr<std::atomic<quint64>> m_settingsGeneration = std::make_shared<std::atomic<quint64>>(1);
    QMetaObject::Connection m_settingsWatch;
};

} // namespace mivel
