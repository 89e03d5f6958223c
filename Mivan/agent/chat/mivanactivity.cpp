#include "agent/chat/mivanactivity.h"
#include "app/skeletondate.h"
#include "app/clocktext.h"
#include "app/relativedate.h"

#include "agent/engines/toolhost.h"
#include "app/jsontext.h"
#include "agent/tools/toolarguments.h"

#include <QJsonArray>

#include <cmath>

namespace mivel {
namespace {

// "Chat · Failed: Couldn't reach the Trash." (the detail's first line; "Failed" alone without one)
QString failedLine(const ActivityLog::Entry &entry)
{
    const QString why = entry.detail.section(QLatin1Char('\n'), 0, 0).trimmed();
    const QString failed = why.isEmpty() ? QStringLiteral("Failed") : QStringLiteral("Failed: ") + why;
    return entry.origin.isEmpty() ? failed : entry.origin + QString::fromUtf8(" \u00b7 ") + failed;
}

} // namespace

MivanActivity::MivanActivity(std::shared_ptr<ActivityLog> log, std::function<QDateTime()> now)
    : MivanTool(ToolTraits{QString::fromLatin1(kName),
                           QStringLiteral("What Mivel itself did — changes made from chats, automations and modes — "
                                          "for \"what did you do today?\" or \"what changed?\". Shown as a card."),
                           Risk::Safe, true})
    , m_log(std::move(log))
    , m_now(std::move(now))
{
}

QJsonObject MivanActivity::schema() const
{
    return objectSchema(QJsonObject{
        {QStringLiteral("hours"), QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")},
                                              {QStringLiteral("description"), QStringLiteral("How far back; default 24.")}}}});
}

qint64 MivanActivity::hoursFrom(const ToolArguments &arguments)
{
    const std::optional<double> value = numberArg(QStringLiteral("hours"), arguments);
    if (!value || !std::isfinite(*value))
        return kDefaultHours;
    const double whole = std::trunc(*value);
    if (whole < 2)
        return 1;
    if (whole >= double(kWholeLogHours))
        return kWholeLogHours;
    return static_cast<qint64>(whole);
}

QString MivanActivity::dayTimeLabel(const QDateTime &when, const QDateTime &now, const QLocale &locale)
{
    const QDateTime local = when.toLocalTime();
    const QDate day = local.date();
    const QDate today = now.toLocalTime().date();
    const QString time = clockText(local.time(), locale);
    if (day == today)
        return time;
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday ") + time;
    if (day == today.addDays(1))
        return QStringLiteral("Tomorrow ") + time;
    return formattedDay(day, DayForm::WeekdayDayMonth, locale) + QLatin1Char(' ') + time;
}

Card MivanActivity::card(const QList<ActivityLog::Entry> &entries, const QDateTime &now, const QLocale &locale)
{
    Card::ListCard list;
    list.title = entries.isEmpty() ? QStringLiteral("Mivel hasn't changed anything") : QStringLiteral("What Mivel did");
    list.subtitle = QString::number(entries.size());
    list.symbol = QStringLiteral("checklist");
    for (qsizetype i = 0; i < std::min(entries.size(), kCardRows); ++i) {
        const ActivityLog::Entry &entry = entries.at(i);
        Card::ListCard::Row row;
        row.title = entry.title;
        // A failed action says so and why, next to its cross: its title alone reads like success.
        row.subtitle = entry.ok ? entry.origin : failedLine(entry);
        row.trailing = dayTimeLabel(entry.date, now, locale);
        row.icon.value = entry.ok ? Card::ListCard::Icon::Symbol{QStringLiteral("checkmark"), QStringLiteral("#22C55E")}
                                  : Card::ListCard::Icon::Symbol{QStringLiteral("xmark"), QStringLiteral("#EF4444")};
        list.rows << row;
    }
    return Card{list};
}

QCoro::Task<std::expected<ToolReply, ToolError>> MivanActivity::run(ToolArguments arguments, ToolContext &context) const
{
    const QDateTime now = m_now ? m_now() : QDateTime::currentDateTime();
    const qint64 hours = hoursFrom(arguments);
    const QDateTime since = hours >= kWholeLogHours ? QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)
                                                    : now.addSecs(-hours * 3600);
    const QList<ActivityLog::Entry> entries = m_log ? m_log->recent(since) : QList<ActivityLog::Entry>{};

    QCoro::Task<void> showing = context.show(card(entries, now));
    co_await std::move(showing);

    const QLocale locale;
    QJsonArray actions;
    for (qsizetype i = 0; i < std::min(entries.size(), kReplyActions); ++i) {
        const ActivityLog::Entry &entry = entries.at(i);
        QJsonObject action{{QStringLiteral("when"), shortDateMinutesTime(entry.date.toLocalTime(), locale)},
                           {QStringLiteral("what"), entry.title},
                           {QStringLiteral("from"), entry.origin},
                           {QStringLiteral("ok"), entry.ok}};
        if (!entry.ok)
            action.insert(QStringLiteral("error"), entry.detail);
        actions.append(action);
    }
    const auto text = jsonText(QJsonObject{{QStringLiteral("actions"), actions}});
    co_return ToolReply{text ? *text : QStringLiteral("{}"), false};
}

} // namespace mivel

#include "agent/tools/toolcatalogue.h"

namespace mivel {

void installConversationTools(ToolCatalogue &catalogue, std::shared_ptr<ActivityLog> log)
{
    catalogue.setActivityLog(log);
    catalogue.addTools([log] { return QList<ToolPtr>{std::make_shared<MivanActivity>(log)}; });
}

} // namespace mivel
