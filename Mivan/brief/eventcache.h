#pragma once

// The calendar's occurrences of a few spans (today, tomorrow morning) kept between reads while
// the folders stay as they were, so that the day's pages and the evening brief don't list and
// stat every file of the calendar at each pass. The folders (the configured ones and each
// collection in them) are watched with inotify for any change of a file or of the folder
// (created, removed, moved, written, touched); any change drops what is kept. A read runs on a
// worker and is kept only when every folder it read was already watched when it started and
// nothing changed while it ran; without inotify nothing is kept and every call reads. A call reads
// the changes inotify has already queued before it answers from what is kept, so a write that has
// just ended (a block added a moment ago) is never answered with the read from before it.
// Main thread; the reads under way are waited for at `shutDown` and in the destructor.
//
//   day::EventCache cache;
//   const brief::Events today = co_await cache.events(reach, from, to);

#include "brief/briefevent.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>

class QSocketNotifier;

namespace mivel::day {

class EventCache final : public QObject
{
    Q_OBJECT
public:
    // What a worker read gives: the occurrences and the collection folders it read.
    struct Read {
        brief::Events events;
        QStringList collections;
    };
    using Reader = std::function<Read(const brief::EventReach &reach, const QDateTime &from, const QDateTime &to)>;

    static constexpr qsizetype kSpans = 4;

    // `reader` none: the vdir folders through `VdirCalendar` and `brief::readEvents`.
    explicit EventCache(Reader reader = {}, QObject *parent = nullptr);
    ~EventCache() override;

    [[nodiscard]] QCoro::Task<brief::Events> events(brief::EventReach reach, QDateTime from, QDateTime to);
    // What is kept for the span, if anything (main thread, no read).
    [[nodiscard]] std::optional<brief::Events> kept(const brief::EventReach &reach, const QDateTime &from,
                                                    const QDateTime &to) const;
    // Whether inotify is open (else nothing is ever kept).
    [[nodiscard]] bool watching() const { return m_fd >= 0; }
    // Whether a folder changed after the last call read what it answered (true before any call
    // once something changed): a caller that shows the answers should read again.
    [[nodiscard]] bool changedSinceAnswer() const { return m_generation != m_answered; }
    // Waits for the reads under way; later calls read nothing and answer blocked.
    void shutDown();

    // The default reader.
    [[nodiscard]] static Read readFolders(const brief::EventReach &reach, const QDateTime &from, const QDateTime &to);

Q_SIGNALS:
    // A watched folder changed: what was kept is gone.
    void changed();

private:
    struct Span {
        QStringList folders;
        bool allowed = false;
        QStringList own;
        QByteArray zone;
        QDateTime from;
        QDateTime to;
        bool operator==(const Span &) const = default;
    };
    struct Entry {
        Span span;
        brief::Events events;
    };
    [[nodiscard]] static Span spanOf(const brief::EventReach &reach, const QDateTime &from, const QDateTime &to);
    void watch(const QStringList &folders);
    void readChanges();
    void drop();
    void keep(Span span, brief::Events events);

    Reader m_reader;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QHash<QString, int> m_watches; // folder -> watch descriptor
    quint64 m_generation = 0;
    quint64 m_answered = 0; // the generation the last answer was read in
    QList<Entry> m_entries; // newest first
    QList<QFuture<void>> m_reads;
    bool m_down = false;
};

} // namespace mivel::day
