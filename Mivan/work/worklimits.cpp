#include "work/worklimits.h"

#include "app/clocktext.h"
#include "monitor/monitortexts.h"

#include <QLocale>
#include <QVariantList>

#include <cmath>

namespace mivel::work {
namespace {

QDateTime fromSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

QString timeOf(const QDateTime &at, const TimeText &time)
{
    return time ? time(at) : localeTimeText(at);
}

QVariantMap row(const QString &label, const QString &value, const QString &tone, double fraction)
{
    return {{QStringLiteral("label"), label},
            {QStringLiteral("value"), value},
            {QStringLiteral("tone"), tone},
            {QStringLiteral("fraction"), fraction}};
}

double usedFraction(const std::optional<ClaudeLimits::Limit> &limit)
{
    if (!limit || !std::isfinite(limit->used))
        return 0;
    return std::clamp(limit->used, 0.0, 100.0) / 100.0;
}

} // namespace

QString localeTimeText(const QDateTime &at)
{
    return clockText(at.toLocalTime().time());
}

QString limitResetText(const QDateTime &resets, const QDateTime &now, const TimeText &time)
{
    const QDate day = resets.toLocalTime().date();
    if (day == now.toLocalTime().date())
        return QStringLiteral("at ") + timeOf(resets, time);
    return QLocale().dayName(day.dayOfWeek(), QLocale::ShortFormat) + u' ' + timeOf(resets, time);
}

QString limitText(const ClaudeLimits::Limit &limit, const QDateTime &now, const TimeText &time)
{
    const double used = std::isfinite(limit.used) ? std::clamp(limit.used, 0.0, 100.0) : 0.0;
    return QString::number(std::lround(used)) + QStringLiteral("% used · new ") + limitResetText(limit.resets, now, time);
}

QString windowLeftText(const TokenUsage::Window &window, const QDateTime &now, const TimeText &time)
{
    const QDateTime resets = fromSeconds(window.resets);
    const double hours = std::abs(double(now.msecsTo(resets))) / 3.6e6;
    return hoursDeltaText(hours) + QStringLiteral(" left · new at ") + timeOf(resets, time);
}

std::optional<TokenUsage::Window> estimatedWindow(const std::optional<TokenUsage::Summary> &tokens)
{
    if (!tokens || tokens->windows.isEmpty())
        return std::nullopt;
    for (const TokenUsage::Window &window : tokens->windows)
        if (window.tool == TokenUsage::Tool::ClaudeCode)
            return window;
    return tokens->windows.first();
}

double windowFraction(const std::optional<TokenUsage::Window> &window, const QDateTime &now)
{
    if (!window)
        return 0;
    const double at = double(now.toMSecsSinceEpoch()) / 1000.0;
    const double span = window->resets - window->start;
    if (!(span > 0) || !std::isfinite(span))
        return at > window->start ? 1.0 : 0.0;
    const double fraction = (at - window->start) / span;
    if (!std::isfinite(fraction) || fraction < 0)
        return 0;
    return std::min(fraction, 1.0);
}

QVariantMap limitsLine(const std::optional<ClaudeLimits::Snapshot> &snapshot,
                       const std::optional<TokenUsage::Summary> &tokens, bool installed,
                       const QDateTime &now, const TimeText &time)
{
    QVariantList rows;
    QString caption;
    if (snapshot) {
        rows << row(QStringLiteral("5-hour limit"),
                    snapshot->session ? limitText(*snapshot->session, now, time) : QStringLiteral("not started"),
                    QStringLiteral("window"), usedFraction(snapshot->session));
        rows << row(QStringLiteral("Weekly limit"),
                    snapshot->week ? limitText(*snapshot->week, now, time) : QStringLiteral("—"), QStringLiteral("week"),
                    usedFraction(snapshot->week));
        caption = QStringLiteral("Claude's own figures · as of ") + timeOf(snapshot->at, time);
    } else {
        const std::optional<TokenUsage::Window> window = estimatedWindow(tokens);
        rows << row(QStringLiteral("5-hour window · estimate"),
                    window ? windowLeftText(*window, now, time) : QStringLiteral("none open"), QStringLiteral("window"),
                    windowFraction(window, now));
        // Turned on but not yet passed on: why there is no offer. Otherwise the offer says it all,
        // and each window row says where its estimate comes from.
        if (installed)
            caption = QStringLiteral("Claude's own figures show here once Claude Code has run with the status line.");
    }
    return {{QStringLiteral("real"), bool(snapshot)},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("caption"), caption},
            {QStringLiteral("canAsk"), !snapshot && !installed},
            {QStringLiteral("installed"), installed}};
}

} // namespace mivel::work
