#include "day/dailybrieftool.h"

#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolcontext.h"
#include "day/briefcard.h"

#include <QJsonArray>

namespace mivel::day {
namespace {

ToolTraits dailyBriefTraits()
{
    ToolTraits traits{QStringLiteral("daily_brief"), {}, Risk::Safe, true};
    if (const auto known = ToolCatalogue::traits(traits.name))
        traits = *known;
    return traits;
}

QString iso(const QDateTime &at)
{
    return at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODate);
}

} // namespace

DailyBriefTool::DailyBriefTool(Build build, Clock clock)
    : MivanTool(dailyBriefTraits())
    , m_build(std::move(build))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

QJsonObject DailyBriefTool::schema() const
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")}, {QStringLiteral("properties"), QJsonObject{}}};
}

QJsonObject DailyBriefTool::toJson(const brief::Brief &b)
{
    QJsonArray events;
    for (const brief::Event &e : b.events) {
        QJsonObject o{{QStringLiteral("title"), e.title},
                      {QStringLiteral("start"), iso(e.start)},
                      {QStringLiteral("end"), iso(e.end)},
                      {QStringLiteral("allDay"), e.allDay},
                      {QStringLiteral("busy"), e.busy}};
        if (!e.place.isEmpty())
            o.insert(QStringLiteral("place"), e.place);
        if (e.join)
            o.insert(QStringLiteral("join"), *e.join);
        events.append(o);
    }
    QJsonArray reminders;
    for (const brief::Reminder &r : b.reminders) {
        QJsonObject o{{QStringLiteral("title"), r.title}};
        if (r.due)
            o.insert(QStringLiteral("due"), iso(*r.due));
        if (!r.list.isEmpty())
            o.insert(QStringLiteral("list"), r.list);
        reminders.append(o);
    }
    QJsonArray promises;
    for (const brief::Promise &p : b.promises) {
        QJsonObject o{{QStringLiteral("task"), brief::mainText(p)}, {QStringLiteral("said"), p.text}};
        if (!p.to.isEmpty())
            o.insert(QStringLiteral("to"), p.to);
        if (p.due)
            o.insert(QStringLiteral("due"), iso(*p.due));
        promises.append(o);
    }
    QJsonObject reply{{QStringLiteral("greeting"), b.greeting},
                      {QStringLiteral("date"), iso(b.date)},
                      {QStringLiteral("events"), events},
                      {QStringLiteral("reminders"), reminders},
                      {QStringLiteral("promises"), promises},
                      {QStringLiteral("calendarBlocked"), b.calendarBlocked}};
    if (!b.notes.isEmpty())
        reply.insert(QStringLiteral("notes"), QJsonArray::fromStringList(b.notes));
    if (b.weather)
        reply.insert(QStringLiteral("weather"),
                     QJsonObject{{QStringLiteral("place"), b.weather->place},
                                 {QStringLiteral("now"), b.weather->now},
                                 {QStringLiteral("high"), b.weather->high},
                                 {QStringLiteral("low"), b.weather->low},
                                 {QStringLiteral("rain"), b.weather->rain},
                                 {QStringLiteral("summary"), b.weather->summary}});
    return reply;
}

QCoro::Task<std::expected<ToolReply, ToolError>> DailyBriefTool::run(ToolArguments arguments, ToolContext &context) const
{
    (void)arguments;
    const Build build = m_build;
    const QDateTime now = m_clock();
    QCoro::Task<brief::Brief> building = build(now);
    brief::Brief made = co_await std::move(building);
    QJsonObject reply = toJson(made);
    // In a chat the brief is a card whose to-dos and promises the user settles there.
    if (context.showsCards()) {
        co_await context.show(briefCard(made));
        reply.insert(QStringLiteral("note"),
                     QStringLiteral("The user sees this brief as a card. Answer in one or two sentences; don't list it again."));
    }
    co_return jsonReply(reply);
}

} // namespace mivel::day
