#include "agent/tools/registrytoolhost.h"

namespace mivel {
namespace {

const QString &readFileName()
{
    static const QString name = QStringLiteral("read_file");
    return name;
}

QCoro::Task<std::optional<ToolReply>> runInContext(ToolRegistry registry, ToolContextPtr context, QString name,
                                                   QJsonObject arguments)
{
    if (!context)
        co_return std::nullopt;
    co_return co_await registry.run(std::move(name), std::move(arguments), std::move(context));
}

} // namespace

RegistryToolHost::RegistryToolHost(ToolRegistry registry, ContextFor contextFor)
    : m_registry(std::move(registry))
    , m_contextFor(std::move(contextFor))
{
}

QList<ToolSpec> RegistryToolHost::toolsForRequest(const EngineRequest &request) const
{
    QList<ToolSpec> toolSpecs;
    if (request.lean)
        return toolSpecs;
    if (!request.allowComputer) {
        if (request.allowFileReading)
            if (ToolPtr reader = m_registry.find(readFileName()))
                toolSpecs << reader->toolSpec();
        return toolSpecs;
    }
    for (const ToolPtr &tool : m_registry.tools())
        if (request.allowFileReading || tool->name() != readFileName())
            toolSpecs << tool->toolSpec();
    return toolSpecs;
}

QCoro::Task<std::optional<ToolReply>> RegistryToolHost::run(QString runToken, QString name, QJsonObject arguments)
{
    ToolContextPtr context = m_contextFor ? m_contextFor(runToken) : nullptr;
    return runInContext(m_registry, std::move(context), std::move(name), std::move(arguments));
}

} // namespace mivel
