#include "agent/tools/mivantool.h"

#include <QJsonArray>

namespace mivel {

MivanTool::MivanTool(ToolTraits traits)
    : m_traits(std::move(traits))
{
}

QJsonObject MivanTool::schema() const
{
    return objectSchema({});
}

std::expected<std::optional<ConfirmRequest>, ToolError> MivanTool::confirmation(const ToolArguments &) const
{
    return std::nullopt;
}

QCoro::Task<std::expected<std::optional<ConfirmRequest>, ToolError>> MivanTool::confirmationFor(ToolArguments arguments) const
{
    co_return confirmation(arguments);
}

std::optional<QString> MivanTool::mustAskReason(const ToolArguments &) const
{
    return std::nullopt;
}

bool MivanTool::allowedBefore(const ToolArguments &, const ToolContext &) const
{
    return false;
}

ToolSpec MivanTool::toolSpec() const
{
    return {m_traits.name, m_traits.description, schema()};
}

QJsonObject MivanTool::objectSchema(const QJsonObject &properties, const QStringList &required)
{
    QJsonObject schema{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), properties}};
    if (!required.isEmpty())
        schema.insert(QStringLiteral("required"), QJsonArray::fromStringList(required));
    return schema;
}

} // namespace mivel
