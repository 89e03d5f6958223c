#include "app/undojournal.h"

#include "app/environment.h"

#include <QDir>

namespace mivel {
namespace {

// The journal writes every time as seconds since 2001 and leaves the file's permission bits
// as the system makes them.
constexpr StoreFormat kJournalFormat{json::DateForm::SecondsSince2001, FileMode::AsCreated};

UndoJournal::Entry newEntry(const QString &title)
{
    UndoJournal::Entry entry;
    entry.id = QUuid::createUuid();
    entry.date = QDateTime::currentDateTimeUtc();
    entry.title = title;
    return entry;
}

// A new entry holding one list.
template<class List>
UndoJournal::Entry newEntry(const QString &title, std::optional<List> UndoJournal::Entry::*member, const List &list)
{
    UndoJournal::Entry entry = newEntry(title);
    entry.*member = list;
    return entry;
}

} // namespace

UndoJournal::UndoJournal(std::optional<QString> file)
    : m_store(std::move(file), QList<Entry>{}, kJournalFormat)
{
}

QUuid UndoJournal::record(Entry entry)
{
    const QUuid id = entry.id;
    append(std::move(entry));
    save();
    return id;
}

QUuid UndoJournal::recordMoves(const QString &title, const QList<Move> &moves)
{
    Entry entry = newEntry(title);
    entry.moves = moves;
    return record(std::move(entry));
}

QUuid UndoJournal::recordSettings(const QString &title, const QList<SettingRestore> &settings)
{
    return record(newEntry(title, &Entry::settings, settings));
}

QUuid UndoJournal::recordGroup(const QString &title, const QList<QUuid> &children)
{
    return record(newEntry(title, &Entry::children, children));
}

QUuid UndoJournal::recordReopen(const QString &title, const QList<Reopen> &reopen)
{
    return record(newEntry(title, &Entry::reopen, reopen));
}

QUuid UndoJournal::recordEvents(const QString &title, const QStringList &events)
{
    return record(newEntry(title, &Entry::events, events));
}

QUuid UndoJournal::recordReminders(const QString &title, const QStringList &reminders)
{
    return record(newEntry(title, &Entry::reminders, reminders));
}

QUuid UndoJournal::recordAddedReminders(const QString &title, const QStringList &reminders)
{
    return record(newEntry(title, &Entry::addedReminders, reminders));
}

QUuid UndoJournal::recordFacts(const QString &title, const QList<Fact> &facts)
{
    return record(newEntry(title, &Entry::facts, facts));
}

QUuid UndoJournal::recordCalendar(const QString &title, const std::optional<QStringList> &events,
                                  const QList<EventTime> &eventTimes)
{
    Entry entry = newEntry(title);
    entry.events = events;
    entry.eventTimes = eventTimes;
    return record(std::move(entry));
}

QUuid UndoJournal::recordRecords(const QString &title, const QList<Record> &records)
{
    return record(newEntry(title, &Entry::records, records));
}

std::optional<UndoJournal::Entry> UndoJournal::entry(const QUuid &id) const
{
    return m_store.read([&](const QList<Entry> &entries) -> std::optional<Entry> {
        for (const Entry &e : entries)
            if (e.id == id)
                return e;
        return std::nullopt;
    });
}

std::optional<UndoJournal::Entry> UndoJournal::lastUndoable() const
{
    return m_store.read([](const QList<Entry> &entries) -> std::optional<Entry> {
        for (auto it = entries.crbegin(); it != entries.crend(); ++it)
            if (!it->undone)
                return *it;
        return std::nullopt;
    });
}

QList<UndoJournal::Entry> UndoJournal::entries() const
{
    return m_store.value();
}

void UndoJournal::append(Entry entry)
{
    m_store.modify([&](QList<Entry> &entries) {
        const qsizetype before = entries.size();
        entries.append(std::move(entry));
        if (before >= kMaxEntries)
            entries.remove(0, before - (kMaxEntries - 1));
    });
}

void UndoJournal::markUndone(const QUuid &id)
{
    m_store.modify([&](QList<Entry> &entries) {
        for (Entry &e : entries)
            if (e.id == id) {
                e.undone = true;
                return;
            }
    });
}

void UndoJournal::replaceRemaining(const Entry &remaining)
{
    m_store.modify([&](QList<Entry> &entries) {
        for (Entry &e : entries)
            if (e.id == remaining.id) {
                e = remaining;
                return;
            }
    });
}

PrivateStore<QList<UndoJournal::Entry>>::SaveResult UndoJournal::save()
{
    return m_store.save();
}

} // namespace mivel
