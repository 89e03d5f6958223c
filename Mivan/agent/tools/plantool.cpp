#include "agent/tools/plantool.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "agent/tools/toolcatalogue.h"

#include <QJsonArray>

#include <algorithm>

namespace mivel {
namespace {

ToolTraits planTraits()
{
    // The catalogue holds the tool's description, risk and read-only flag.
    if (auto traits = ToolCatalogue::traits(QString::fromLatin1(UpdatePlan::kName)))
        return *traits;
    return ToolTraits{QString::fromLatin1(UpdatePlan::kName), QString(), Risk::Safe, true};
}

// The text under `key` trimmed, or empty when missing or not a text.
QString trimmedText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString().trimmed() : QString();
}

} // namespace

UpdatePlan::UpdatePlan()
    : MivanTool(planTraits())
{
}

QJsonObject UpdatePlan::schema() const
{
    const QJsonObject text{{QStringLiteral("type"), QStringLiteral("string")}};
    QJsonArray statuses;
    for (const auto status : {Card::Plan::Status::Pending, Card::Plan::Status::Running, Card::Plan::Status::Done,
                              Card::Plan::Status::Failed, Card::Plan::Status::Skipped})
        statuses.append(planStatusName(status));
    const QJsonObject step = objectSchema(
        QJsonObject{{QStringLiteral("title"), text},
                    {QStringLiteral("status"),
                     QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}, {QStringLiteral("enum"), statuses}}}},
        {QStringLiteral("title"), QStringLiteral("status")});
    return objectSchema(
        QJsonObject{{QStringLiteral("title"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                                          {QStringLiteral("description"),
                                                           QStringLiteral("The task in a few words.")}}},
                    {QStringLiteral("steps"),
                     QJsonObject{{QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("items"), step}}}},
        {QStringLiteral("title"), QStringLiteral("steps")});
}

std::optional<Card::Plan> UpdatePlan::planFrom(const ToolArguments &arguments)
{
    const QJsonValue steps = arguments.value(QStringLiteral("steps"));
    if (!steps.isArray())
        return std::nullopt;
    const QJsonArray list = steps.toArray();
    // One element that isn't an object makes the whole list unusable.
    if (std::any_of(list.begin(), list.end(), [](const QJsonValue &element) { return !element.isObject(); }))
        return std::nullopt;

    Card::Plan plan;
    for (const QJsonValue &element : list) {
        const QJsonObject object = element.toObject();
        const QString title = trimmedText(object, QStringLiteral("title"));
        if (title.isEmpty())
            continue;
        const auto status = planStatusFromName(trimmedText(object, QStringLiteral("status")));
        plan.steps << Card::Plan::Step{title, status.value_or(Card::Plan::Status::Pending)};
    }
    if (plan.steps.isEmpty())
        return std::nullopt;
    // The schema asks for a title, but a plan without one is still worth showing.
    plan.title = stringArg(QStringLiteral("title"), arguments).value_or(QStringLiteral("Plan"));
    return plan;
}

QCoro::Task<std::expected<ToolReply, ToolError>> UpdatePlan::run(ToolArguments arguments, ToolContext &context) const
{
    std::optional<Card::Plan> plan = planFrom(arguments);
    if (!plan)
        co_return std::unexpected(ToolError{QStringLiteral("A plan needs steps.")});
    QCoro::Task<void> showing = context.show(Card{std::move(*plan)});
    co_await std::move(showing);
    co_return jsonReply(QJsonObject{
        {QStringLiteral("shown"), true},
        {QStringLiteral("note"), QStringLiteral("Keep going; update the plan as steps finish. Don't repeat the plan in text.")}});
}

} // namespace mivel
