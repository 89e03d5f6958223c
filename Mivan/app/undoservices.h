#pragma once

// What undoing a change needs of the rest of the app: the remembered facts, the calendar, the
// desktop and app settings, and a way to open apps, documents and pages again. Each is a small
// interface; the subsystems that own these things provide the implementations.

#include "app/undojournal.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QMutex>
#include <QString>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>

namespace mivel {

class SettingsStore;

// The remembered facts.
class FactsRestorer
{
public:
    virtual ~FactsRestorer() = default;
    // Adds back each fact whose id is no longer remembered, keeping the facts' own order, and
    // answers how many it really added, or why the facts couldn't be written (then none is
    // added). Takes the facts' lock itself.
    virtual std::expected<int, QString> restore(const QList<Fact> &facts) = 0;
};

// Why a calendar change could not be made.
struct CalendarError {
    enum class Kind {
        Missing, // no such event or reminder (any more)
        Failed,  // it is there, but the change could not be saved
    };
    Kind kind = Kind::Failed;
    QString description;
};

// The calendar and the task lists, as far as undoing needs them. Identifiers are the items'
// own (an iCalendar UID).
class EventStore
{
public:
    virtual ~EventStore() = default;
    // Deletes an event (only this occurrence of a repeating one).
    virtual std::expected<void, CalendarError> removeEvent(const QString &id) = 0;
    // Marks a completed reminder open again. A calendar item that is not a reminder is Missing.
    virtual std::expected<void, CalendarError> reopenReminder(const QString &id) = 0;
    // Deletes a reminder from its list. A calendar item that is not a reminder is Missing.
    virtual std::expected<void, CalendarError> removeReminder(const QString &id) = 0;
    // Puts an event (only this occurrence of a repeating one) at `start`..`end`.
    virtual std::expected<void, CalendarError> moveEvent(const QString &id, const QDateTime &start,
                                                         const QDateTime &end) = 0;
    // Puts the occurrence of a repeating event that starts at `at` now at `start`..`end`, that
    // occurrence only (an event that doesn't repeat is moved as a whole). By default the first
    // occurrence (`moveEvent`).
    virtual std::expected<void, CalendarError> moveOccurrence(const QString &id, const QDateTime &at,
                                                              const QDateTime &start, const QDateTime &end)
    {
        Q_UNUSED(at);
        return moveEvent(id, start, end);
    }
};

// Puts one recorded setting back to its earlier value.
class SettingRestorer
{
public:
    virtual ~SettingRestorer() = default;
    // The error text is shown to the user as it is.
    virtual QCoro::Task<std::expected<void, QString>> restore(QString setting, QString value) = 0;
};

// Desktop settings (dark mode, volume, mute, Wi-Fi) are put back by the desktop-control tools;
// app settings (dotted keys such as "voice.enabled") go straight to the settings store, keeping
// the type the key holds now.
class AppSettingRestorer final : public SettingRestorer
{
public:
    // `desktop` handles the names that are not app keys; without it they can't be put back.
    AppSettingRestorer(SettingsStore &settings, SettingRestorer *desktop = nullptr);
    QCoro::Task<std::expected<void, QString>> restore(QString setting, QString value) override;

private:
    SettingsStore &m_settings;
    SettingRestorer *m_desktop;
};

// Puts back records of the features' own stores (UndoJournal::Record), each through the
// function its store registered under its name.
class RecordRestorers
{
public:
    // Puts one record back; the error text is shown to the user as it is.
    using Restore = std::function<std::expected<void, QString>(const UndoJournal::Record &record)>;

    void add(const QString &store, Restore restore);
    // Puts `record` back through its store's function; fails when no store of that name was
    // registered (yet).
    [[nodiscard]] std::expected<void, QString> restore(const UndoJournal::Record &record) const;

private:
    mutable QMutex m_lock; // guards m_stores
    QHash<QString, Restore> m_stores;
};

// Opens again what a change closed.
class AppOpener
{
public:
    virtual ~AppOpener() = default;
    // Finishes within the opener's time limit; the error says why it did not open.
    virtual QCoro::Task<std::expected<void, QString>> reopen(UndoJournal::Reopen what) = 0;
};

// Opens pages and documents with the desktop's default app ("gio open") and apps by name
// through their installed desktop entry ("gio launch"). Never runs a program or a desktop entry
// named by the recorded target, never lets a target be read as an option, and never waits past
// its time limit.
class GioAppOpener final : public AppOpener
{
public:
    static constexpr std::chrono::milliseconds kTimeLimit{10000};

    // `applicationFolders`: where installed desktop entries are looked up (the XDG
    // "applications" folders unless given).
    explicit GioAppOpener(QStringList applicationFolders = {},
                          std::chrono::milliseconds timeLimit = kTimeLimit);
    QCoro::Task<std::expected<void, QString>> reopen(UndoJournal::Reopen what) override;

    // The installed desktop entry of the app called `name` (its Name, or its file name without
    // ".desktop"), or empty.
    [[nodiscard]] QString desktopEntryFor(const QString &name) const;
    // Why `target` may not be opened, or empty when it may: only web pages, and local items
    // that are neither programs nor desktop entries.
    [[nodiscard]] static QString refusal(const QString &target);

private:
    QStringList m_applicationFolders;
    std::chrono::milliseconds m_timeLimit;
};

} // namespace mivel
