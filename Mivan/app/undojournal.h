#pragma once

// The undo journal: every change the agent, a mode, a routine or a card action makes to the
// user's files, calendar, reminders, settings, running apps or remembered facts, kept so the
// user can put it back. One journal per process ("undo.json" in the data folder), newest 100
// entries, dates as seconds since 2001-01-01.

#include "app/jsoncodec.h"
#include "app/privatestore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace mivel {

// One remembered fact about the user, as the facts store keeps it ("id", "text", "created").
struct Fact {
    QUuid id;
    QString text;
    QDateTime created;
    bool operator==(const Fact &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("id", &Fact::id), json::field("text", &Fact::text),
                          json::field("created", &Fact::created)};
    }
};

class UndoJournal
{
public:
    // A file the change moved (from -> to) or created (at `to`, with `created` true). A created
    // folder is removed on undo only when it is empty again.
    struct Move {
        QString from;
        QString to;
        std::optional<bool> created;
        bool operator==(const Move &) const = default;
        [[nodiscard]] bool isCreated() const { return created.value_or(false); }
        static auto jsonFields()
        {
            return std::tuple{json::field("from", &Move::from), json::field("to", &Move::to),
                              json::field("created", &Move::created)};
        }
    };

    // Something the change closed: a page or document (`target`), or an app quit (empty
    // target, its name in `app`).
    struct Reopen {
        QString target;
        std::optional<QString> app;
        bool operator==(const Reopen &) const = default;
        static auto jsonFields()
        {
            return std::tuple{json::field("target", &Reopen::target), json::field("app", &Reopen::app)};
        }
    };

    // A desktop setting ("dark_mode", "volume", "mute", "wifi") or an app setting key, with the
    // value it had before.
    struct SettingRestore {
        QString setting;
        QString value;
        bool operator==(const SettingRestore &) const = default;
        static auto jsonFields()
        {
            return std::tuple{json::field("setting", &SettingRestore::setting),
                              json::field("value", &SettingRestore::value)};
        }
    };

    // A calendar event the change moved, with its earlier times. `occurrence`: for one
    // occurrence of a repeating event, where that occurrence starts now (after the change);
    // absent (and in older entries): the event itself, or a repeating event's first occurrence.
    struct EventTime {
        QString id;
        QDateTime start;
        QDateTime end;
        std::optional<QDateTime> occurrence;
        bool operator==(const EventTime &) const = default;
        static auto jsonFields()
        {
            return std::tuple{json::field("id", &EventTime::id), json::field("start", &EventTime::start),
                              json::field("end", &EventTime::end), json::field("occurrence", &EventTime::occurrence)};
        }
    };

    // One record of a feature's own store that the change replaced or added: the store's name
    // ("subscriptions"), the record's id, and the record as it was before in the store's JSON
    // form (absent: the change added it, and undo takes it out again).
    struct Record {
        QString store;
        QString id;
        std::optional<QString> before;
        bool operator==(const Record &) const = default;
        static auto jsonFields()
        {
            return std::tuple{json::field("store", &Record::store), json::field("id", &Record::id),
                              json::field("before", &Record::before)};
        }
    };

    struct Entry {
        QUuid id;
        QDateTime date;
        QString title;
        QList<Move> moves;
        bool undone = false;
        std::optional<QList<SettingRestore>> settings;
        std::optional<QList<QUuid>> children;
        std::optional<QList<Reopen>> reopen;
        std::optional<QStringList> events;
        std::optional<QStringList> reminders;
        std::optional<QList<Fact>> facts;
        std::optional<QList<EventTime>> eventTimes;
        std::optional<QList<Record>> records;
        // Reminders the change added: undo deletes them again.
        std::optional<QStringList> addedReminders;
        bool operator==(const Entry &) const = default;
        static auto jsonFields()
        {
            return std::tuple{json::field("id", &Entry::id),
                              json::field("date", &Entry::date),
                              json::field("title", &Entry::title),
                              json::field("moves", &Entry::moves),
                              json::field("undone", &Entry::undone),
                              json::field("settings", &Entry::settings),
                              json::field("children", &Entry::children),
                              json::field("reopen", &Entry::reopen),
                              json::field("events", &Entry::events),
                              json::field("reminders", &Entry::reminders),
                              json::field("facts", &Entry::facts),
                              json::field("eventTimes", &Entry::eventTimes),
                              json::field("records", &Entry::records),
                              json::field("addedReminders", &Entry::addedReminders)};
        }
    };

    static constexpr qsizetype kMaxEntries = 100;
    static constexpr auto kFileName = "undo.json";

    // Loads `file` at once; without a file the journal lives in memory only. A file that can't
    // be read or decoded is set aside (as the feature stores do) and the journal starts empty,
    // so the next recording never writes over the old history.
    // The app's one journal is "undo.json" in the data folder, made by the composition root.
    explicit UndoJournal(std::optional<QString> file);

    // Each records one new entry holding the given list and returns its id. Recording never
    // fails for the caller; a failed save is logged and the journal in memory stays right.
    QUuid recordMoves(const QString &title, const QList<Move> &moves);
    QUuid recordSettings(const QString &title, const QList<SettingRestore> &settings);
    QUuid recordGroup(const QString &title, const QList<QUuid> &children);
    QUuid recordReopen(const QString &title, const QList<Reopen> &reopen);
    QUuid recordEvents(const QString &title, const QStringList &events);
    QUuid recordReminders(const QString &title, const QStringList &reminders);
    QUuid recordAddedReminders(const QString &title, const QStringList &reminders);
    QUuid recordFacts(const QString &title, const QList<Fact> &facts);
    QUuid recordCalendar(const QString &title, const std::optional<QStringList> &events,
                         const QList<EventTime> &eventTimes);
    QUuid recordRecords(const QString &title, const QList<Record> &records);

    [[nodiscard]] std::optional<Entry> entry(const QUuid &id) const;
    // The newest entry not yet undone.
    [[nodiscard]] std::optional<Entry> lastUndoable() const;
    // All entries, oldest first.
    [[nodiscard]] QList<Entry> entries() const;

    // Adds an entry and keeps the newest 100; does not save.
    void append(Entry entry);
    // Marks the first entry with `id` undone; does not save.
    void markUndone(const QUuid &id);
    // Puts what is left to undo of a partly undone entry in its place (same id); does not save.
    void replaceRemaining(const Entry &remaining);

    // Writes the journal to its file, after every earlier save.
    PrivateStore<QList<Entry>>::SaveResult save();

    // The journal's file, when it has one.
    [[nodiscard]] const std::optional<QString> &file() const { return m_store.file(); }

private:
    QUuid record(Entry entry);

    PrivateStore<QList<Entry>> m_store;
};

} // namespace mivel
