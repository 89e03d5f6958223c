#pragma once

// The engines' tool host over a tool registry: lists the registry's tools for a request and runs
// a model's tool call in the tool context registered under the run token. The composition root
// makes one over the registry it built and the chat's run registry and gives it to
// EngineSettings::setToolHost.

#include "agent/engines/toolhost.h"
#include "agent/tools/toolcontext.h"
#include "agent/tools/toolregistry.h"

#include <functional>

namespace mivel {

class RegistryToolHost final : public ToolHost
{
public:
    // The context a live turn registered under a run token; null when there is none.
    using ContextFor = std::function<ToolContextPtr(const QString &runToken)>;

    RegistryToolHost(ToolRegistry registry, ContextFor contextFor);

    // With acting on the computer allowed: every tool, without read_file unless file reading is
    // allowed too. Without it: read_file alone when file reading is allowed, else nothing. A lean
    // request gets no tools.
    [[nodiscard]] QList<ToolSpec> toolsForRequest(const EngineRequest &request) const override;

    // Runs only a tool toolsForRequest(request) lists; any other registered tool is refused
    // with a reply that says which switch keeps it back.
    [[nodiscard]] QCoro::Task<std::optional<ToolReply>> run(EngineRequest request, QString name,
                                                            QJsonObject arguments) override;

private:
    // The one rule of what a request offers, by tool name.
    [[nodiscard]] static bool offers(const EngineRequest &request, const QString &name);

    ToolRegistry m_registry;
    ContextFor m_contextFor;
};

} // namespace mivel
