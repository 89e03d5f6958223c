#include "brief/eventcache.h"

#include "app/calendarfolders.h"
#include "app/vdircalendar.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>

namespace mivel::day {
namespace {

// Every change of a file in the folder, and of the folder itself.
constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB
                           | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

QStringList sortedUnique(QStringList folders)
{
    for (QString &folder : folders)
        folder = QDir::cleanPath(folder);
    std::ranges::sort(folders);
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    return folders;
}

} // namespace

EventCache::EventCache(Reader reader, QObject *parent)
    : QObject(parent)
    , m_reader(reader ? std::move(reader) : Reader(&EventCache::readFolders))
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { readChanges(); });
    }
}

EventCache::~EventCache()
{
    shutDown();
    if (m_fd >= 0)
        ::close(m_fd);
}

void EventCache::shutDown()
{
    m_down = true;
    for (QFuture<void> &read : m_reads)
        read.waitForFinished();
    m_reads.clear();
    m_entries.clear();
}

EventCache::Read EventCache::readFolders(const brief::EventReach &reach, const QDateTime &from, const QDateTime &to)
{
    Read read;
    read.collections = calendarfolders::collections(reach.folders);
    const VdirCalendar calendar(read.collections, reach.zone);
    read.events = brief::readEvents(calendar, reach.allowed, from, to, reach.own);
    return read;
}

EventCache::Span EventCache::spanOf(const brief::EventReach &reach, const QDateTime &from, const QDateTime &to)
{
    return Span{sortedUnique(reach.folders), reach.allowed, reach.own, reach.zone.id(), from, to};
}

std::optional<brief::Events> EventCache::kept(const brief::EventReach &reach, const QDateTime &from,
                                              const QDateTime &to) const
{
    const Span span = spanOf(reach, from, to);
    for (const Entry &entry : m_entries)
        if (entry.span == span)
            return entry.events;
    return std::nullopt;
}

void EventCache::watch(const QStringList &folders)
{
    if (m_fd < 0)
        return;
    for (const QString &folder : folders) {
        const QString clean = QDir::cleanPath(folder);
        if (m_watches.contains(clean))
            continue;
        const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(clean).constData(), kMask);
        if (wd >= 0)
            m_watches.insert(clean, wd);
    }
}

void EventCache::readChanges()
{
    if (m_fd < 0)
        return;
    alignas(inotify_event) char buffer[8192];
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            any = true;
            // A folder that went (or moved away) is watched again at the next read that finds it.
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                for (auto it = m_watches.begin(); it != m_watches.end(); ++it)
                    if (it.value() == event->wd) {
                        if (!(event->mask & IN_IGNORED))
                            ::inotify_rm_watch(m_fd, event->wd);
                        m_watches.erase(it);
                        break;
                    }
            }
        }
    }
    if (any)
        drop();
}

void EventCache::drop()
{
    ++m_generation;
    m_entries.clear();
    Q_EMIT changed();
}

void EventCache::keep(Span span, brief::Events events)
{
    m_entries.removeIf([&](const Entry &e) { return e.span == span; });
    m_entries.prepend(Entry{std::move(span), std::move(events)});
    while (m_entries.size() > kSpans)
        m_entries.removeLast();
}

QCoro::Task<brief::Events> EventCache::events(brief::EventReach reach, QDateTime from, QDateTime to)
{
    if (m_down)
        co_return brief::Events{{}, true};
    // What inotify has queued already (a write that has just ended) drops the kept reads first.
    readChanges();
    if (std::optional<brief::Events> known = kept(reach, from, to)) {
        m_answered = m_generation;
        co_return *std::move(known);
    }
    // The configured folders are watched before the read, so a collection added while it runs
    // drops its answer.
    watch(reach.folders);
    const Span span = spanOf(reach, from, to);
    const quint64 generation = m_generation;
    QSet<QString> before;
    for (auto it = m_watches.cbegin(); it != m_watches.cend(); ++it)
        before.insert(it.key());
    QPointer<EventCache> self(this);
    QFuture<Read> reading = QtConcurrent::run([reader = m_reader, reach, from, to] { return reader(reach, from, to); });
    m_reads.removeIf([](const QFuture<void> &f) { return f.isFinished(); });
    m_reads << QFuture<void>(reading);
    Read read = co_await reading;
    if (!self || self->m_down)
        co_return read.events;
    self->readChanges();
    self->m_answered = std::max(self->m_answered, generation);
    // Kept only when every folder read was watched from before the read and none changed since.
    const bool sure = self->m_fd >= 0 && self->m_generation == generation
                      && std::ranges::all_of(span.folders, [&](const QString &f) { return before.contains(f); })
                      && std::ranges::all_of(read.collections,
                                             [&](const QString &f) { return before.contains(QDir::cleanPath(f)); });
    self->watch(read.collections);
    if (sure)
        self->keep(span, read.events);
    co_return read.events;
}

} // namespace mivel::day
