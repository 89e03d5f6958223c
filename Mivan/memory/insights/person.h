#pragma once

// person: everything the computer knows of one person in one call: their contact card, the
// meetings with them from 30 days back to 30 days ahead, and where their name shows up in the
// screen memory. Reads mail and finds promises itself not: its note sends the model to
// mail_search and to the memory text for those.

#include "agent/tools/card.h"
#include "agent/tools/mivantool.h"
#include "memory/insights/contactsource.h"
#include "app/eventsource.h"
#include "memory/insights/insightformat.h"

#include <memory>

namespace mivel {

class MemoryStore;

class Person final : public MivanTool
{
public:
    static constexpr qint64 kMeetingSpan = 2592000; // 30 days each way
    static constexpr int kMemoryHits = 8;
    static constexpr int kMemoryRows = 4;

    // Without contacts or calendar (null), those parts are left out as when access is refused.
    Person(MemoryStore &store, std::shared_ptr<ContactSource> contacts, std::shared_ptr<EventSource> calendar,
           LocalClock clock = {});

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // Whether an event is with the person: an attendee's name holds `name` anywhere, else the
    // event's title holds it as whole words, ignoring case. "Rusa" is in "Rusa Levi", "Rusan
    // Stone" and "Lunch with Rusa"; "Al" is not in the title "Sales review" nor in "All-hands";
    // "Rusa Levi" is not in "Levi, Rusa".
    [[nodiscard]] static bool involves(const CalendarEvent &event, const QString &name);
    // `text` holds `part` beginning and ending at word boundaries, ignoring case.
    [[nodiscard]] static bool holdsAsWholeWords(const QString &text, const QString &part);

    static const QString &note();

private:
    MemoryStore &m_store;
    std::shared_ptr<ContactSource> m_contacts;
    std::shared_ptr<EventSource> m_calendar;
    LocalClock m_clock;
};

} // namespace mivel
