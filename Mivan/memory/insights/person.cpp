#include "memory/insights/person.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "memory/insights/eventrow.h"
#include "memory/insights/relativedaytime.h"
#include "memory/memorystore.h"
#include "memory/searchquery.h"

#include <QCoro/QCoroFuture>
#include <QJsonArray>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace mivel {
namespace {

ToolTraits personTraits()
{
    return {QStringLiteral("person"),
            QStringLiteral("Everything about a person: their contact card, upcoming and recent meetings with them, "
                           "recent emails from them, and where they show up in memory (chats, documents, screens). Use "
                           "for \"what's going on with Teno\", \"when did I last talk to Rusa\", and to find promises "
                           "(\"I'll send…\") to follow up on."),
            Risk::Safe, true};
}

// The contacts that match, read off the calling thread (the folder may be large or remote).
QList<ContactCard> matchingContacts(std::shared_ptr<ContactSource> contacts, QString name)
{
    if (!contacts || contacts->access() != ContactSource::Access::Allowed)
        return {};
    return contacts->matching(name);
}

std::optional<QList<CalendarEvent>> eventsAround(std::shared_ptr<EventSource> calendar, QDateTime now)
{
    if (!calendar || calendar->access() != EventSource::Access::Full)
        return std::nullopt;
    return calendar->events(now.addSecs(-Person::kMeetingSpan), now.addSecs(Person::kMeetingSpan));
}

} // namespace

Person::Person(MemoryStore &store, std::shared_ptr<ContactSource> contacts, std::shared_ptr<EventSource> calendar,
               LocalClock clock)
    : MivanTool(personTraits())
    , m_store(store)
    , m_contacts(std::move(contacts))
    , m_calendar(std::move(calendar))
    , m_clock(std::move(clock))
{
}

const QString &Person::note()
{
    static const QString text = QStringLiteral(
        "For recent emails from them, also call mail_search with their name. Look in the memory text for promises "
        "(\"I'll…\", \"will send\") and mention any open ones.");
    return text;
}

QJsonObject Person::schema() const
{
    return objectSchema(QJsonObject{{QStringLiteral("name"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}}},
                        {QStringLiteral("name")});
}

bool Person::holdsAsWholeWords(const QString &text, const QString &part)
{
    if (part.isEmpty())
        return false;
    auto inWord = [](QChar c) { return c.isLetterOrNumber() || c.isMark(); };
    for (qsizetype at = text.indexOf(part, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(part, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + part.size();
        const bool startsWord = at == 0 || !inWord(text[at - 1]);
        const bool endsWord = end == text.size() || !inWord(text[end]);
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

bool Person::involves(const CalendarEvent &event, const QString &name)
{
    // An attendee's name holds the name anywhere ("Rusa" is in "Rusan Stone"); a title is free
    // text, so there the name must be whole words ("Al" is not in "Sales review").
    if (name.isEmpty())
        return false;
    for (const QString &attendee : event.attendees)
        if (attendee.contains(name, Qt::CaseInsensitive))
            return true;
    return holdsAsWholeWords(event.title, name);
}

QCoro::Task<std::expected<ToolReply, ToolError>> Person::run(ToolArguments arguments, ToolContext &context) const
{
    const std::optional<QString> given = stringArg(QStringLiteral("name"), arguments);
    if (!given)
        co_return std::unexpected(ToolError{QStringLiteral("Who?")});
    const QString name = *given;
    QJsonObject reply{{QStringLiteral("name"), name}};
    QList<Card::ListCard::Row> rows;

    // Contact: the best match only.
    QFuture<QList<ContactCard>> contactRead = QtConcurrent::run(&matchingContacts, m_contacts, name);
    const QList<ContactCard> contacts = co_await contactRead;
    if (!contacts.isEmpty()) {
        const ContactCard &contact = contacts.first();
        reply.insert(QStringLiteral("contact"),
                     QJsonObject{{QStringLiteral("name"), contact.displayName()},
                                 {QStringLiteral("company"), contact.organization},
                                 {QStringLiteral("emails"), QJsonArray::fromStringList(contact.emails)},
                                 {QStringLiteral("phones"), QJsonArray::fromStringList(contact.phones)}});
        QStringList details;
        for (const QString &part : QStringList{contact.organization} + contact.emails + contact.phones)
            if (!part.isEmpty())
                details << part;
        Card::ListCard::Row row;
        row.title = contact.displayName();
        row.subtitle = details.join(QStringLiteral(" · "));
        row.icon = {Card::ListCard::Icon::Symbol{QStringLiteral("person.crop.circle.fill"), QStringLiteral("#8B5CF6")}};
        rows << row;
    }

    // Meetings, when the calendar can be read.
    const QDateTime now = m_clock.current();
    QFuture<std::optional<QList<CalendarEvent>>> eventRead = QtConcurrent::run(&eventsAround, m_calendar, now);
    const std::optional<QList<CalendarEvent>> events = co_await eventRead;
    if (events) {
        QList<CalendarEvent> meetings;
        for (const CalendarEvent &event : *events)
            if (involves(event, name))
                meetings << event;
        std::stable_sort(meetings.begin(), meetings.end(),
                         [](const CalendarEvent &a, const CalendarEvent &b) { return a.start < b.start; });
        QJsonArray lines;
        for (const CalendarEvent &meeting : std::as_const(meetings))
            lines.append(dateTimeText(meeting.start, m_clock) + QLatin1Char(' ') + meeting.title);
        reply.insert(QStringLiteral("meetings"), lines);
        const auto next = std::find_if(meetings.cbegin(), meetings.cend(),
                                       [&](const CalendarEvent &e) { return e.start > now; });
        if (next != meetings.cend())
            rows << eventRow(*next, m_clock);
        const auto last = std::find_if(meetings.crbegin(), meetings.crend(),
                                       [&](const CalendarEvent &e) { return e.start <= now; });
        if (last != meetings.crend())
            rows << eventRow(*last, m_clock);
    }

    // Where the name shows up in the memory.
    const QDateTime searchedAt = m_clock.current();
    const SearchQuery query = SearchQuery::parse(name);
    QList<MemoryHit> hits;
    if (!query.isEmpty()) {
        QFuture<MemoryResult<QList<MemoryHit>>> search = m_store.run([query, searchedAt](MemoryDatabase &db) {
            return db.runSearch(query, MemoryFilter{}, kMemoryHits, searchedAt);
        });
        const MemoryResult<QList<MemoryHit>> found = co_await search;
        if (found) {
            hits = *found;
        } else {
            // The contact and the meetings are still worth giving; the memory's part says why
            // it is missing rather than looking like no mention.
            reply.insert(QStringLiteral("memory_error"), found.error().message);
            Card::ListCard::Row row;
            row.title = found.error().message;
            row.icon = {Card::ListCard::Icon::Symbol{QStringLiteral("exclamationmark.triangle.fill"),
                                                     QStringLiteral("#F59E0B")}};
            rows << row;
        }
    }
    QJsonArray memory;
    for (const MemoryHit &hit : std::as_const(hits))
        memory.append(QJsonObject{{QStringLiteral("when"), dateTimeText(hit.at, m_clock)},
                                  {QStringLiteral("app"), hit.app},
                                  {QStringLiteral("window"), hit.title},
                                  {QStringLiteral("text"), hit.snippet}});
    reply.insert(QStringLiteral("memory"), memory);
    for (qsizetype i = 0; i < std::min<qsizetype>(kMemoryRows, hits.size()); ++i) {
        Card::ListCard::Row row;
        row.title = hits[i].title.isEmpty() ? hits[i].app : hits[i].title;
        row.subtitle = unmarkedSnippet(hits[i].snippet);
        row.trailing = relativeDayTime(hits[i].at, m_clock.current(), m_clock.locale, m_clock.zone, m_clock.hourCycle());
        row.icon = {Card::ListCard::Icon::App{hits[i].desktopId}};
        rows << row;
    }

    Card::ListCard card;
    card.title = name;
    card.symbol = QStringLiteral("person.fill");
    card.rows = std::move(rows);
    Card shown{std::move(card)};
    co_await context.show(std::move(shown));

    reply.insert(QStringLiteral("note"), note());
    co_return jsonReply(reply);
}

} // namespace mivel
