#include "app/undoer.h"

#include "app/log.h"
#include "platform/trash.h"

#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace mivel {
namespace {

bool existsAt(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool isRealFolder(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString nameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

template<class T>
void keep(std::optional<QList<T>> &list, const T &item)
{
    if (!list)
        list.emplace();
    list->append(item);
}

// One calendar step: every item goes through `change`; an item that is gone is only reported,
// one that could not be changed is kept so that undoing again retries it.
template<class WalkT, class Item, class Change>
void calendarStep(WalkT &walk, EventStore *store, const std::optional<QList<Item>> &items,
                  std::optional<QList<Item>> &remaining, const QString &gone, Change change)
{
    if (!items)
        return;
    for (const Item &item : *items) {
        if (!store) {
            walk.failure(QStringLiteral("the calendar can't be reached"));
            keep(remaining, item);
            continue;
        }
        auto changed = change(*store, item);
        if (changed) {
            ++walk.count;
        } else if (changed.error().kind == CalendarError::Kind::Missing) {
            walk.problem(gone);
        } else {
            walk.failure(changed.error().description);
            keep(remaining, item);
        }
    }
}

} // namespace

QString UndoReport::message() const
{
    if (problems.isEmpty())
        return {};
    QString text = QStringLiteral("Put back %1 %2, but not everything: %3.")
                       .arg(restored)
                       .arg(restored == 1 ? QStringLiteral("thing") : QStringLiteral("things"))
                       .arg(problems.join(QStringLiteral("; ")));
    if (retryable)
        text += QStringLiteral(" Undo again to retry what failed.");
    return text;
}

// The working values of one undo.
struct Undoer::Walk {
    UndoJournal::Entry entry;
    UndoJournal::Entry remaining; // what failed but could still be put back
    int count = 0;
    QStringList problems;
    bool failed = false; // something that could still be undone was not

    void problem(const QString &text) { problems.append(text); }
    void failure(const QString &text)
    {
        problems.append(text);
        failed = true;
    }
};

Undoer::Undoer(UndoJournal &journal, Services services)
    : m_journal(journal)
    , m_services(services)
{
}

bool Undoer::begin(const QUuid &id)
{
    QMutexLocker locker(&m_lock);
    if (m_running.contains(id))
        return false;
    m_running.insert(id);
    return true;
}

void Undoer::end(const QUuid &id)
{
    QMutexLocker locker(&m_lock);
    m_running.remove(id);
}

QCoro::Task<std::expected<UndoReport, UndoError>> Undoer::undo(QUuid id)
{
    // Refusing an entry already in progress also stops a group that (in a damaged file) names
    // itself among its children from going round for ever.
    if (!begin(id))
        co_return std::unexpected(UndoError{QStringLiteral("That change is being undone already.")});
    struct Release {
        Undoer *undoer;
        QUuid id;
        ~Release() { undoer->end(id); }
    } release{this, id};

    const std::optional<UndoJournal::Entry> entry = m_journal.entry(id);
    if (!entry)
        co_return std::unexpected(UndoError{QStringLiteral("That change is no longer in Mivel's history.")});
    if (entry->undone)
        co_return std::unexpected(UndoError{QStringLiteral("That was already undone.")});

    Walk walk;
    walk.entry = *entry;
    walk.remaining.id = entry->id;
    walk.remaining.date = entry->date;
    walk.remaining.title = entry->title;

    co_await undoChildren(walk);
    removeEvents(walk);
    co_await reopen(walk);
    co_await restoreSettings(walk);
    reopenReminders(walk);
    removeReminders(walk);
    moveEventsBack(walk);
    restoreFacts(walk);
    restoreRecords(walk);
    putFilesBack(walk);

    if (walk.failed) {
        // Keep the entry open with only what failed, so undoing it again retries just that
        // and never repeats what already went back.
        m_journal.replaceRemaining(walk.remaining);
        m_journal.save();
        if (walk.count == 0)
            co_return std::unexpected(
                UndoError{QStringLiteral("Couldn't undo: %1.").arg(walk.problems.value(0))});
        co_return UndoReport{walk.count, walk.problems, true};
    }
    m_journal.markUndone(id);
    m_journal.save();
    if (walk.count == 0 && !walk.problems.isEmpty())
        co_return std::unexpected(UndoError{QStringLiteral("Couldn't undo: %1.").arg(walk.problems.first())});
    co_return UndoReport{walk.count, walk.problems, false};
}

QCoro::Task<void> Undoer::undoChildren(Walk &walk)
{
    if (!walk.entry.children)
        co_return;
    const QList<QUuid> &children = *walk.entry.children;
    QList<QUuid> kept;
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        const QUuid child = *it;
        const auto found = m_journal.entry(child);
        if (!found || found->undone)
            continue; // pruned or already undone: nothing to do
        auto result = co_await undo(child);
        if (result) {
            walk.count += result->restored;
            walk.problems.append(result->problems);
            if (result->retryable) {
                walk.failed = true;
                kept.prepend(child);
            }
            continue;
        }
        walk.problem(result.error().message);
        const auto after = m_journal.entry(child);
        if (after && !after->undone) {
            walk.failed = true;
            kept.prepend(child);
        }
    }
    if (!kept.isEmpty())
        walk.remaining.children = kept;
}

void Undoer::removeEvents(Walk &walk)
{
    calendarStep(walk, m_services.events, walk.entry.events, walk.remaining.events,
                 QStringLiteral("that calendar event is already gone"),
                 [](EventStore &store, const QString &id) { return store.removeEvent(id); });
}

QCoro::Task<void> Undoer::reopen(Walk &walk)
{
    if (!walk.entry.reopen)
        co_return;
    for (const UndoJournal::Reopen &item : *walk.entry.reopen) {
        if (!m_services.opener) {
            walk.problem(QStringLiteral("apps can't be opened from here"));
            continue;
        }
        auto opened = co_await m_services.opener->reopen(item);
        if (opened) {
            ++walk.count;
        } else {
            // Reported, but not kept for another try: opening twice would do harm, not good.
            walk.problem(opened.error());
        }
    }
}

QCoro::Task<void> Undoer::restoreSettings(Walk &walk)
{
    if (!walk.entry.settings)
        co_return;
    for (const UndoJournal::SettingRestore &setting : *walk.entry.settings) {
        if (!m_services.settings) {
            walk.failure(QStringLiteral("Mivel can't put %1 back.").arg(setting.setting));
            keep(walk.remaining.settings, setting);
            continue;
        }
        auto restored = co_await m_services.settings->restore(setting.setting, setting.value);
        if (restored) {
            ++walk.count;
        } else {
            walk.failure(restored.error());
            keep(walk.remaining.settings, setting);
        }
    }
}

void Undoer::reopenReminders(Walk &walk)
{
    calendarStep(walk, m_services.events, walk.entry.reminders, walk.remaining.reminders,
                 QStringLiteral("that reminder is gone"),
                 [](EventStore &store, const QString &id) { return store.reopenReminder(id); });
}

void Undoer::removeReminders(Walk &walk)
{
    calendarStep(walk, m_services.events, walk.entry.addedReminders, walk.remaining.addedReminders,
                 QStringLiteral("that reminder is already gone"),
                 [](EventStore &store, const QString &id) { return store.removeReminder(id); });
}

void Undoer::moveEventsBack(Walk &walk)
{
    calendarStep(walk, m_services.events, walk.entry.eventTimes, walk.remaining.eventTimes,
                 QStringLiteral("that calendar event is gone"),
                 [](EventStore &store, const UndoJournal::EventTime &time) {
                     if (time.occurrence)
                         return store.moveOccurrence(time.id, *time.occurrence, time.start, time.end);
                     return store.moveEvent(time.id, time.start, time.end);
                 });
}

void Undoer::restoreFacts(Walk &walk)
{
    if (!walk.entry.facts || walk.entry.facts->isEmpty())
        return;
    if (!m_services.facts) {
        walk.failure(QStringLiteral("remembered facts can't be reached"));
        walk.remaining.facts = walk.entry.facts;
        return;
    }
    // Only the facts really added back count; those still remembered were never lost. Facts
    // that couldn't be written stay in the entry for another try.
    const std::expected<int, QString> added = m_services.facts->restore(*walk.entry.facts);
    if (added) {
        walk.count += *added;
        return;
    }
    walk.failure(QStringLiteral("remembered facts: %1").arg(added.error()));
    walk.remaining.facts = walk.entry.facts;
}

void Undoer::restoreRecords(Walk &walk)
{
    if (!walk.entry.records)
        return;
    // Newest change first, as the records were written.
    const QList<UndoJournal::Record> &records = *walk.entry.records;
    for (auto it = records.crbegin(); it != records.crend(); ++it) {
        const std::expected<void, QString> restored =
            m_services.records ? m_services.records->restore(*it)
                               : std::expected<void, QString>(std::unexpected(QStringLiteral("the %1 can't be reached").arg(it->store)));
        if (restored) {
            ++walk.count;
            continue;
        }
        walk.failure(restored.error());
        if (!walk.remaining.records)
            walk.remaining.records = QList<UndoJournal::Record>{};
        walk.remaining.records->prepend(*it);
    }
}

void Undoer::putFilesBack(Walk &walk)
{
    const QList<UndoJournal::Move> &moves = walk.entry.moves;
    for (auto it = moves.crbegin(); it != moves.crend(); ++it) {
        const UndoJournal::Move &move = *it;
        if (move.isCreated() && isRealFolder(move.to)) {
            // A folder the change made to put things in: removed once the things are back out of
            // it; anything else in it by now keeps it (it isn't counted either way).
            if (::rmdir(QFile::encodeName(move.to).constData()) != 0 && errno != ENOENT)
                walk.problem(QStringLiteral("%1 has other things in it now, so it stays").arg(nameOf(move.to)));
            continue;
        }
        if (move.isCreated()) {
            if (!existsAt(move.to)) {
                walk.problem(QStringLiteral("%1 is already gone").arg(nameOf(move.to)));
                continue;
            }
            auto trashed = m_services.trash ? m_services.trash->moveToTrash(move.to)
                                            : std::expected<QString, QString>(std::unexpected(
                                                QStringLiteral("the Trash can't be reached")));
            if (trashed) {
                ++walk.count;
            } else {
                // It is still there: say why, and keep it for another try.
                walk.failure(QStringLiteral("%1: %2").arg(nameOf(move.to), trashed.error()));
                walk.remaining.moves.prepend(move);
            }
            continue;
        }
        if (!existsAt(move.to)) {
            walk.problem(QStringLiteral("%1 is no longer in the Trash").arg(nameOf(move.from)));
            continue;
        }
        if (existsAt(move.from)) {
            walk.failure(QStringLiteral("something new is already at %1").arg(move.from));
            walk.remaining.moves.prepend(move);
            continue;
        }
        auto back = m_services.trash ? m_services.trash->moveBack(move.to, move.from)
                                     : std::expected<void, QString>(
                                         std::unexpected(QStringLiteral("the Trash can't be reached")));
        if (back) {
            ++walk.count;
        } else {
            walk.failure(QStringLiteral("%1: %2").arg(nameOf(move.from), back.error()));
            walk.remaining.moves.prepend(move);
        }
    }
}

} // namespace mivel
