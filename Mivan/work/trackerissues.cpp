#include "work/trackerissues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

namespace mivel::work {
namespace {

const QString kDot = QStringLiteral(" · ");
constexpr qint64 kSoon = 172800; // two days

std::optional<int> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || std::abs(number) > 1e9)
        return std::nullopt;
    return int(number);
}

double baseScore(const QJsonValue &priority)
{
    std::optional<int> level = wholeNumber(priority);
    if (!level && priority.isObject())
        level = wholeNumber(priority.toObject().value(QLatin1StringView("value")));
    switch (level.value_or(0)) {
    case 1:
        return 75;
    case 2:
        return 65;
    case 3:
        return 55;
    default:
        return 45;
    }
}

// The issue list of the answer: a top-level array of objects, or an object's "issues" (else its
// "nodes") when that is one.
std::optional<QJsonArray> issueList(const QJsonDocument &document)
{
    QJsonArray list;
    if (document.isArray()) {
        list = document.array();
    } else if (document.isObject()) {
        const QJsonObject top = document.object();
        const QJsonValue value = top.contains(QLatin1StringView("issues")) ? top.value(QLatin1StringView("issues"))
                                                                             : top.value(QLatin1StringView("nodes"));
        if (!value.isArray())
            return std::nullopt;
        list = value.toArray();
    } else {
        return std::nullopt;
    }
    for (const QJsonValue &each : std::as_const(list))
        if (!each.isObject())
            return std::nullopt;
    return list;
}

} // namespace

QList<Item> parseIssues(const QString &text, const QDateTime &now, const QLocale &locale)
{
    QList<Item> items;
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char('[') || text[i] == QLatin1Char('{')) {
            start = i;
            break;
        }
    if (start < 0)
        return items;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QStringView(text).mid(start).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return items;
    const std::optional<QJsonArray> list = issueList(document);
    if (!list)
        return items;
    for (const QJsonValue &each : *list) {
        const QJsonObject issue = each.toObject();
        const QJsonValue title = issue.value(QLatin1StringView("title"));
        if (!title.isString())
            continue;
        QString state;
        const QJsonValue stateValue = issue.value(QLatin1StringView("state"));
        if (stateValue.isObject() && stateValue.toObject().value(QLatin1StringView("name")).isString())
            state = stateValue.toObject().value(QLatin1StringView("name")).toString();
        else if (stateValue.isString())
            state = stateValue.toString();
        else if (issue.value(QLatin1StringView("status")).isString())
            state = issue.value(QLatin1StringView("status")).toString();
        const QString lowered = state.toLower();
        if (lowered == QLatin1String("done") || lowered == QLatin1String("canceled") || lowered == QLatin1String("cancelled") ||
            lowered == QLatin1String("duplicate"))
            continue;
        const QString identifier = issue.value(QLatin1StringView("identifier")).toString();
        std::optional<QDate> due;
        if (const QJsonValue dueValue = issue.value(QLatin1StringView("dueDate")); dueValue.isString()) {
            const QDate day = QDate::fromString(dueValue.toString().left(10), QStringLiteral("yyyy-MM-dd"));
            if (day.isValid())
                due = day;
        }
        Item item;
        item.id = QStringLiteral("linear:") + (identifier.isEmpty() ? title.toString() : identifier);
        item.kind = ItemKind::Issue;
        item.title = title.toString();
        QStringList why;
        if (!identifier.isEmpty())
            why << identifier;
        if (!state.isEmpty())
            why << state;
        item.score = baseScore(issue.value(QLatin1StringView("priority")));
        // Due soon: the day's midnight in UTC less than two days ahead, or past. Its weekday is
        // the day's as written, wherever the user is.
        if (due && now.secsTo(QDateTime(*due, QTime(0, 0), QTimeZone::utc())) < kSoon) {
            why << QStringLiteral("due ") + locale.dayName(due->dayOfWeek(), QLocale::LongFormat);
            item.score += 10;
        }
        item.why = why.join(kDot);
        item.minutes = 45;
        if (const QJsonValue url = issue.value(QLatin1StringView("url")); url.isString()) {
            const QUrl address(url.toString(), QUrl::StrictMode);
            if (address.isValid() && (address.scheme() == QLatin1String("https") || address.scheme() == QLatin1String("http")) &&
                !address.host().isEmpty())
                item.url = address;
        }
        items << std::move(item);
    }
    return items;
}

TrackerIssues::TrackerIssues(Connected connected, Call call)
    : m_connected(std::move(connected))
    , m_call(std::move(call))
{
}

QCoro::Task<QList<Item>> TrackerIssues::load(std::shared_ptr<TrackerIssues> tracker, QDateTime now)
{
    if (!tracker || !tracker->m_call || !tracker->m_connected || !tracker->m_connected())
        co_return {};
    // Copies of the kept answer: it stays kept.
    if (tracker->m_last && tracker->m_last->first.secsTo(now) < kFresh) {
        QList<Item> kept = tracker->m_last->second;
        co_return kept;
    }
    // One call at a time: meanwhile the last answer, when there is one.
    if (tracker->m_calling) {
        QList<Item> kept = tracker->m_last ? tracker->m_last->second : QList<Item>();
        co_return kept;
    }
    tracker->m_calling = true;
    ++tracker->m_calls;
    const std::expected<QString, Failure> answer = co_await tracker->m_call(kTimeout);
    tracker->m_calling = false;
    if (!answer && answer.error() == Failure::NotConnected)
        co_return {};
    // A failed call gives no issues and counts as a call: it isn't repeated for ten minutes.
    QList<Item> items = answer ? parseIssues(*answer, now) : QList<Item>();
    tracker->m_last = std::pair{now, items};
    co_return items;
}

} // namespace mivel::work
