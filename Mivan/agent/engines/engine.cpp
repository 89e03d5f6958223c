#include "agent/engines/engine.h"

namespace mivel {

namespace {

QString quoted(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

} // namespace

QString EngineEvent::describe() const
{
    return std::visit(
        [](const auto &e) -> QString {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, Session>)
                return QStringLiteral("session(%1)").arg(quoted(e.id));
            else if constexpr (std::is_same_v<E, Text>)
                return QStringLiteral("text(%1)").arg(quoted(e.text));
            else if constexpr (std::is_same_v<E, ToolStarted>)
                return QStringLiteral("toolStarted(%1, %2)").arg(quoted(e.id), quoted(e.name));
            else if constexpr (std::is_same_v<E, ToolFinished>)
                return QStringLiteral("toolFinished(%1, %2)").arg(quoted(e.id), e.isError ? QStringLiteral("error") : QStringLiteral("ok"));
            else
                return QStringLiteral("finished(%1, %2)")
                    .arg(e.model ? quoted(*e.model) : QStringLiteral("none"),
                         e.usedFallback ? QStringLiteral("fallback") : QStringLiteral("asked"));
        },
        value);
}

EngineFailure EngineFailure::unlessCancelled(const RunHandle &handle, EngineFailure failure)
{
    if (handle.isCancelled())
        return cancelled();
    return failure;
}

QString EngineFailure::description() const
{
    if (kind == Kind::Cancelled)
        return QStringLiteral("Stopped.");
    return message;
}

} // namespace mivel
