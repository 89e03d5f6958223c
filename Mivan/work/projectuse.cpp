#include "work/projectuse.h"

#include "monitor/devserverrows.h"
#include "work/agenttoday.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace mivel::work {
namespace {

// A fully priced cost; none when a message of it had no price.
std::optional<double> knownCost(const TokenTotals &totals)
{
    if (totals.unpriced > 0 || !std::isfinite(totals.cost))
        return std::nullopt;
    return totals.cost;
}

} // namespace

int coinCount(double amount, double most)
{
    // Nothing (or not a number): the one coin; more than the largest (or no largest): nine.
    if (!(amount > 0))
        return 1;
    const double share = amount / std::max(most, 0.01) * 9.0;
    if (!(share < 9.0))
        return 9;
    return std::max(1, int(std::lround(share)));
}

QVariantMap projectUse(const std::optional<TokenUsage::Summary> &tokens, const QList<Project> &projects, const QLocale &locale)
{
    if (!tokens || tokens->projects.isEmpty())
        return {};
    QList<TokenUsage::ProjectUsage> shown = tokens->projects;
    std::stable_sort(shown.begin(), shown.end(), [](const TokenUsage::ProjectUsage &a, const TokenUsage::ProjectUsage &b) {
        return a.totals.total() > b.totals.total();
    });
    if (shown.size() > kUseColumns)
        shown.resize(kUseColumns);

    double most = 0;
    bool anyKnown = false;
    for (const TokenUsage::ProjectUsage &usage : std::as_const(shown))
        if (const std::optional<double> cost = knownCost(usage.totals)) {
            most = anyKnown ? std::max(most, *cost) : *cost;
            anyKnown = true;
        }
    if (!anyKnown)
        most = 1;

    QVariantList columns;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const TokenUsage::ProjectUsage &usage = shown.at(i);
        const auto match = std::find_if(projects.cbegin(), projects.cend(), [&](const Project &project) {
            return project.path && *project.path == usage.path;
        });
        const QString tint = match != projects.cend() ? match->tint() : QString::fromLatin1(kPalette[std::size_t(i) % kPalette.size()]);
        const std::optional<double> cost = knownCost(usage.totals);
        const double amount = cost.value_or(0);
        columns << QVariantMap{{QStringLiteral("id"), usage.path},
                               {QStringLiteral("name"), plainName(usage.name)},
                               {QStringLiteral("tokens"), tokenCountText(usage.totals.total()) + QStringLiteral(" tokens")},
                               {QStringLiteral("figure"), cost ? dollarText(*cost, locale) : QStringLiteral("—")},
                               {QStringLiteral("amount"), amount},
                               {QStringLiteral("most"), most},
                               {QStringLiteral("coins"), coinCount(amount, most)},
                               {QStringLiteral("tint"), tint}};
    }

    const TokenTotals week = tokens->weekTotals();
    const std::optional<double> weekCost = knownCost(week);
    const qsizetype count = shown.size();
    return {{QStringLiteral("figure"), weekCost ? dollarText(*weekCost, locale) : tokenCountText(week.total())},
            {QStringLiteral("across"), QStringLiteral("AI across ") + QString::number(count) +
                                           (count == 1 ? QStringLiteral(" project this week") : QStringLiteral(" projects this week"))},
            {QStringLiteral("tokens"), tokenCountText(week.total()) + QStringLiteral(" tokens")},
            {QStringLiteral("columns"), columns}};
}

} // namespace mivel::work
