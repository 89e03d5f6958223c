#include "work/agenttoday.h"

#include "healthcoach/readiness.h"
#include "money/moneywatch.h"
#include "monitor/devserverrows.h"
#include "work/workcommand.h"
#include "work/workglyphs.h"

#include <QVariantList>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace mivel::work {
namespace {

constexpr double kBusyDay = 8 * 3600.0;
constexpr double kWaitedDay = 2 * 3600.0;

QVariantMap figure(const QString &label, const QString &value, const QString &tone)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}, {QStringLiteral("tone"), tone}};
}

double usedShare(const std::optional<ClaudeLimits::Limit> &limit)
{
    return limit ? ringShare(limit->used / 100.0) : 0.0;
}

QString folderName(const QString &folder)
{
    return plainName(folder.isEmpty() ? QStringLiteral("an unknown folder") : folder);
}

} // namespace

double ringShare(double fraction)
{
    if (std::isnan(fraction) || fraction < 0)
        return 0;
    return std::min(fraction, 1.0);
}

LaneTime laneTime(const QList<AgentLane> &lanes)
{
    LaneTime time;
    for (const AgentLane &lane : lanes)
        for (const LaneSegment &segment : lane.segments) {
            const double seconds = segment.to - segment.from;
            if (!std::isfinite(seconds) || seconds <= 0)
                continue;
            (segment.waiting ? time.waited : time.busy) += seconds;
        }
    return time;
}

QVariantMap agentToday(const std::optional<ClaudeLimits::Snapshot> &snapshot, const std::optional<TokenUsage::Summary> &tokens,
                       const QList<AgentLane> &lanes, int running, const QDateTime &now, const TimeText &time)
{
    const LaneTime spent = laneTime(lanes);
    const QVariantMap waited = figure(QStringLiteral("Waited on you"),
                                      spent.waited < 60 ? QStringLiteral("not at all") : health::hoursText(spent.waited / 3600.0),
                                      QStringLiteral("waited"));
    QVariantList figures;
    double window = 0;
    double busy = 0;
    if (snapshot) {
        window = usedShare(snapshot->session);
        busy = usedShare(snapshot->week);
        figures << figure(QStringLiteral("5-hour limit"),
                          snapshot->session ? limitText(*snapshot->session, now, time) : QStringLiteral("not started"),
                          QStringLiteral("window"))
                << figure(QStringLiteral("Weekly limit"), snapshot->week ? limitText(*snapshot->week, now, time) : QStringLiteral("—"),
                          QStringLiteral("week"));
    } else {
        const std::optional<TokenUsage::Window> open = estimatedWindow(tokens);
        window = ringShare(windowFraction(open, now));
        busy = ringShare(spent.busy / kBusyDay);
        figures << figure(QStringLiteral("5-hour window · estimate"), open ? windowLeftText(*open, now, time) : QStringLiteral("none open"),
                          QStringLiteral("window"))
                << figure(QStringLiteral("Busy"), health::hoursText(spent.busy / 3600.0) + QStringLiteral(" at work"), QStringLiteral("busy"));
    }
    figures << waited;
    return {{QStringLiteral("window"), window},
            {QStringLiteral("busy"), busy},
            {QStringLiteral("waited"), ringShare(spent.waited / kWaitedDay)},
            {QStringLiteral("running"), std::max(0, running)},
            {QStringLiteral("figures"), figures}};
}

QVariantList livePills(const QList<AgentProcess> &agents, const QList<AgentRun> &runs, const QDateTime &now, const TimeText &time)
{
    const double at = double(now.toMSecsSinceEpoch()) / 1000.0;
    QVariantList pills;
    const auto pill = [](const QVariant &id, const QString &kind, const QString &folder, const QString &state, const QString &detail) {
        return QVariantMap{{QStringLiteral("id"), id},
                           {QStringLiteral("kind"), plainName(kind)},
                           {QStringLiteral("folder"), folderName(folder)},
                           {QStringLiteral("state"), state},
                           {QStringLiteral("detail"), detail}};
    };
    for (const bool waiting : {true, false})
        for (const AgentProcess &agent : agents) {
            if (agent.isWorking() == waiting)
                continue;
            if (waiting)
                pills << pill(agent.pid, agent.kind, agent.folder, QStringLiteral("waiting"),
                              QStringLiteral("Waiting for you · ") + durationText(std::max(0.0, at - agent.status.since)));
            else
                pills << pill(agent.pid, agent.kind, agent.folder, QStringLiteral("working"),
                              QStringLiteral("Working · ") + durationText(std::max(0.0, at - agent.started)));
        }
    for (const AgentRun &run : runs) {
        if (pills.size() >= 3)
            break;
        const QDateTime ended = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(run.ended * 1000.0)), Qt::UTC);
        pills << pill(run.id(), run.kind, run.folder, QStringLiteral("done"),
                      QStringLiteral("Done at ") + (time ? time(ended) : localeTimeText(ended)));
    }
    return pills;
}

QString tokenCountText(std::int64_t count)
{
    if (count >= 1'000'000) {
        // to_chars: correctly rounded, halves to even, a point in every locale.
        std::array<char, 48> digits{};
        const auto [end, error] =
            std::to_chars(digits.data(), digits.data() + digits.size(), double(count) / 1'000'000.0, std::chars_format::fixed, 1);
        if (error != std::errc())
            return QString::number(count);
        return QString::fromLatin1(digits.data(), end - digits.data()) + QLatin1Char('M');
    }
    if (count >= 1'000)
        return QString::number(count / 1'000) + QLatin1Char('K');
    return QString::number(count);
}

QString dollarText(double amount, const QLocale &locale)
{
    return moneyStringFixed(amount, QStringLiteral("USD"), 2, QString(), locale);
}

std::optional<QString> todayCostText(const std::optional<TokenUsage::Summary> &tokens, const QLocale &locale)
{
    if (!tokens || tokens->today.totals.unpriced > 0 || !std::isfinite(tokens->today.totals.cost))
        return std::nullopt;
    return dollarText(tokens->today.totals.cost, locale) + QStringLiteral(" today");
}

QVariantList windowRows(const std::optional<TokenUsage::Summary> &tokens, const std::optional<ClaudeLimits::Snapshot> &snapshot,
                        const QList<AgentProcess> &agents, const QDateTime &now, const TimeText &time)
{
    QVariantList rows;
    if (!tokens)
        return rows;
    const bool lively = std::any_of(agents.cbegin(), agents.cend(), [](const AgentProcess &agent) { return agent.isWorking(); });
    const auto at = [](double seconds) { return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC); };
    const auto clock = [&](const QDateTime &moment) { return time ? time(moment) : localeTimeText(moment); };
    for (const TokenUsage::Window &window : tokens->windows) {
        const QString name = TokenUsage::toolName(window.tool);
        // The tool's model with the most tokens; the earlier one among equals.
        const TokenUsage::ModelUsage *top = nullptr;
        for (const TokenUsage::ModelUsage &model : tokens->models)
            if (model.tool == window.tool && (!top || model.totals.total() > top->totals.total()))
                top = &model;
        const bool claude = window.tool == TokenUsage::Tool::ClaudeCode && snapshot && snapshot->session;
        QString usage;
        QDateTime resets;
        double gauge = 0;
        if (claude) {
            usage = QString::number(std::lround(snapshot->session->used)) + QStringLiteral("% of your 5-hour limit used");
            resets = snapshot->session->resets;
            gauge = ringShare(snapshot->session->used / 100.0);
        } else {
            usage = tokenCountText(window.tokens.total()) + QStringLiteral(" tokens on this computer this window");
            resets = at(window.resets);
            gauge = ringShare(windowFraction(window, now));
        }
        rows << QVariantMap{
            {QStringLiteral("tool"), window.tool == TokenUsage::Tool::Codex ? QStringLiteral("codex") : QStringLiteral("claudeCode")},
            {QStringLiteral("name"), name},
            {QStringLiteral("brand"), agentBrand(name)},
            {QStringLiteral("model"), top ? plainName(top->model) : QString()},
            {QStringLiteral("usage"), usage},
            {QStringLiteral("resets"), QStringLiteral("new at ") + clock(resets)},
            {QStringLiteral("claude"), claude},
            {QStringLiteral("gauge"), gauge},
            {QStringLiteral("lively"), lively},
            {QStringLiteral("muncher"), [&] {
                 const Muncher m = muncher(window, double(now.toMSecsSinceEpoch()) / 1000.0,
                                           claude ? std::optional<double>(snapshot->session->used / 100.0) : std::nullopt);
                 return QVariantMap{{QStringLiteral("eaten"), m.eaten}, {QStringLiteral("nearEnd"), m.nearEnd}, {QStringLiteral("label"), m.label}};
             }()},
            {QStringLiteral("tip"), claude ? QStringLiteral("Claude's own figure, as Claude Code last passed it on")
                                           : QStringLiteral("An estimate from this computer's own logs: use on the web, the "
                                                            "phone or other computers isn't in them")}};
    }
    return rows;
}

Muncher muncher(const std::optional<TokenUsage::Window> &window, double now, std::optional<double> used)
{
    Muncher out;
    if (used) {
        out.eaten = std::isnan(*used) ? 0.0 : std::clamp(*used, 0.0, 1.0);
        out.nearEnd = *used >= 0.85;
    } else if (window) {
        const double share = (now - window->start) / (window->resets - window->start);
        out.eaten = std::isnan(share) || share < 0 ? 0.0 : std::isinf(share) ? 1.0 : std::min(share, 1.0);
        out.nearEnd = window->resets - now < 2400;
    }
    out.label = window ? QString::number(qint64(std::floor(out.eaten * 100.0))) + QStringLiteral("% through the five-hour window")
                       : QStringLiteral("No window open");
    return out;
}

Muncher loaderMuncher(double phase, double now)
{
    TokenUsage::Window window;
    window.tool = TokenUsage::Tool::ClaudeCode;
    window.start = now - 18000.0 * phase;
    window.resets = now + 18000.0 * (1.0 - phase);
    return muncher(window, now, std::nullopt);
}

} // namespace mivel::work
