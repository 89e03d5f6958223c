#include "day/winddowntool.h"

#include "agent/tools/toolcatalogue.h"
#include "app/clocktext.h"
#include "day/rhythm.h"
#include "platform/desktopsettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>

namespace mivel::day {
namespace {

ToolTraits windDownTraits()
{
    ToolTraits traits{QStringLiteral("wind_down"), {}, Risk::Change, false};
    if (const auto known = ToolCatalogue::traits(traits.name))
        traits = *known;
    return traits;
}

ModeStep step(const QString &tool, const QJsonObject &arguments)
{
    // QJsonObject keeps its keys sorted, so the compact text has sorted keys.
    return {tool, QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact))};
}

} // namespace

WindDownTool::WindDownTool(DesktopSettings &settings, RunMode runMode, Evening evening, Clock clock, TripClock times)
    : MivanTool(windDownTraits())
    , m_settings(settings)
    , m_runMode(std::move(runMode))
    , m_evening(std::move(evening))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
    , m_times(std::move(times))
{
}

QJsonObject WindDownTool::schema() const
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")}, {QStringLiteral("properties"), QJsonObject{}}};
}

QList<ModeStep> WindDownTool::nightSteps(std::optional<int> level)
{
    QList<ModeStep> steps{step(QStringLiteral("system_settings"),
                               {{QStringLiteral("setting"), QStringLiteral("dark_mode")},
                                {QStringLiteral("value"), QStringLiteral("on")}})};
    if (level && *level > kNightVolume)
        steps.append(step(QStringLiteral("system_settings"),
                          {{QStringLiteral("setting"), QStringLiteral("volume")},
                           {QStringLiteral("value"), QString::number(kNightVolume)}}));
    steps.append(step(QStringLiteral("music"), {{QStringLiteral("action"), QStringLiteral("pause")}}));
    return steps;
}

QString WindDownTool::cardTitle(const ModeOutcome &outcome)
{
    if (outcome.failed.isEmpty())
        return QStringLiteral("Night mode on");
    return outcome.failed.size() == 1 ? QStringLiteral("Night mode: 1 step failed")
                                      : QStringLiteral("Night mode: %1 steps failed").arg(outcome.failed.size());
}

std::expected<std::optional<ConfirmRequest>, ToolError> WindDownTool::confirmation(const ToolArguments &arguments) const
{
    (void)arguments;
    ConfirmRequest request;
    request.title = QStringLiteral("Wind down for the night?");
    request.detail = QStringLiteral("One Undo puts the colour scheme and volume back");
    request.items = {stepText(QStringLiteral("system_settings"), QStringLiteral(R"({"setting":"dark_mode","value":"on"})")),
                     QStringLiteral("Volume down to %1% (never up)").arg(kNightVolume),
                     stepText(QStringLiteral("music"), QStringLiteral(R"({"action":"pause"})"))};
    request.confirmLabel = QStringLiteral("Wind down");
    return request;
}

QCoro::Task<std::expected<ToolReply, ToolError>> WindDownTool::run(ToolArguments arguments, ToolContext &context) const
{
    (void)arguments;
    DesktopSettings &settings = m_settings;
    const RunMode runMode = m_runMode;
    const Evening evening = m_evening;
    const Clock clock = m_clock;
    const TripClock times = m_times;

    // The volume is read first so that a quieter output is left as it is.
    const std::expected<DesktopSettings::Sound, QString> sound = co_await settings.sound();
    Mode night;
    night.id = QUuid::createUuid();
    night.name = QStringLiteral("Night");
    night.symbol = QStringLiteral("moon.stars.fill");
    night.created = clock();
    night.steps = nightSteps(sound ? std::optional<int>(sound->level) : std::nullopt);
    ModeOutcome outcome = co_await runMode(night, context);
    // A volume step that didn't run is told in its place among the steps, before the music's.
    const auto inStepOrder = [](QStringList &texts, const QString &text) {
        const QString music = stepText(QStringLiteral("music"), QStringLiteral(R"({"action":"pause"})"));
        const auto at = std::ranges::find_if(texts, [&](const QString &t) { return t.startsWith(music); });
        texts.insert(at - texts.begin(), text);
    };
    if (!sound)
        inStepOrder(outcome.failed, QStringLiteral("Volume down (%1)").arg(sound.error().left(120)));
    else if (sound->level <= kNightVolume)
        inStepOrder(outcome.done, QStringLiteral("Volume left at %1%").arg(sound->level));

    // The mode's one group entry is this call's Undo.
    if (outcome.undoID)
        context.madeUndoEntry(*outcome.undoID);

    const brief::Evening tonight = co_await evening(clock());
    const QString detail = QStringLiteral("Bed by %1 \u00B7 up at %2").arg(clockText(tonight.bedtime, times), clockText(tonight.wake, times));
    QCoro::Task<void> showing = context.show(Card{Card::Done{cardTitle(outcome), detail, outcome.undoID, {}}});
    co_await std::move(showing);
    const QJsonObject reply{{QStringLiteral("bedtime"), isoUtcText(tonight.bedtime)},
                            {QStringLiteral("done"), QJsonArray::fromStringList(outcome.done)},
                            {QStringLiteral("failed"), QJsonArray::fromStringList(outcome.failed)},
                            {QStringLiteral("wake"), isoUtcText(tonight.wake)},
                            {QStringLiteral("why"), tonight.reason}};
    co_return jsonReply(reply);
}

} // namespace mivel::day
