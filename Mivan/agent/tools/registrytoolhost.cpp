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
    co_return co_await registry.run(std::move(name), std::move(arguments), std::move(context));
}

} // namespace

RegistryToolHost::RegistryToolHost(ToolRegistry registry, ContextFor contextFor)
    : m_registry(std::move(registry))
    , m_contextFor(std::move(contextFor))
{
}

bool RegistryToolHost::offers(const EngineRequest &request, const QString &name)
{
    if (request.lean)
        return false;
    if (name == readFileName())
        return request.allowFileReading;
    return request.allowComputer;
}

QList<ToolSpec> RegistryToolHost::toolsForRequest(const EngineRequest &request) const
{
    QList<ToolSpec> toolSpecs;
    for (const ToolPtr &tool : m_registry.tools())
        if (offers(request, tool->name()))
            toolSpecs << tool->toolSpec();
    return toolSpecs;
}

QCoro::Task<std::optional<ToolReply>> RegistryToolHost::run(EngineRequest request, QString name, QJsonObject arguments)
{
    ToolContextPtr context = m_contextFor ? m_contextFor(request.runToken) : nullptr;
    if (!context)
        co_return std::nullopt;
    if (!m_registry.find(name))
        co_return ToolReply{ToolRegistry::unknownToolReply(name), true};
    if (!offers(request, name)) {
        QString why;
        if (request.lean)
            why = QStringLiteral("This message has no tools.");
        else if (name == readFileName())
            why = QStringLiteral("“Files” is off for this chat; the user can turn it on to let you read files.");
        else
            why = QStringLiteral("“Computer” is off for this chat; the user can turn it on to let you act on this computer.");
        co_return notOfferedReply(name, why);
    }
    co_return co_await runInContext(m_registry, std::move(context), std::move(name), std::move(arguments));
}

} // namespace mivel
