#include "ui/freedmemory.h"

#include <QCoreApplication>
#include <QFile>
#include <QPixmapCache>
#include <QPointer>
#include <QTimer>

#include <QSet>

#include <dlfcn.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>

namespace mivel {
namespace {

// Which mappings a release may give back.
enum class Mappings { Program, Libraries };

// The page-aligned address ranges of the read-only segments (code and constants) of the loaded
// objects for which `keep` says yes: the executable's own, the libraries' and the dynamic
// loader's. The relocated parts (RELRO) lie in writable segments and are never among them.
struct Segment {
    quintptr start = 0;
    quintptr end = 0;
};

QList<Segment> readOnlySegments(const std::function<bool(const char *name)> &keep)
{
    struct Walk {
        const std::function<bool(const char *)> *keep;
        QList<Segment> segments;
        quintptr page;
    } walk{&keep, {}, quintptr(sysconf(_SC_PAGESIZE))};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *w = static_cast<Walk *>(data);
            const char *name = info->dlpi_name ? info->dlpi_name : "";
            if (!(*w->keep)(name))
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr) &header = info->dlpi_phdr[i];
                if (header.p_type != PT_LOAD || (header.p_flags & PF_W) || header.p_memsz == 0)
                    continue;
                const quintptr from = quintptr(info->dlpi_addr + header.p_vaddr);
                const quintptr to = from + quintptr(header.p_memsz);
                w->segments.append({from & ~(w->page - 1), (to + w->page - 1) & ~(w->page - 1)});
            }
            return 0;
        },
        &walk);
    return walk.segments;
}

// The loaded libraries, made to stay loaded to the end of the process (RTLD_NODELETE), so that
// none of their mappings can go and another take its place while a release runs. Qt keeps its
// plug-ins loaded anyway; a library loaded after this call isn't among them.
QSet<QByteArray> pinnedLibraries()
{
    QList<QByteArray> names;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            if (info->dlpi_name && info->dlpi_name[0] == '/')
                static_cast<QList<QByteArray> *>(data)->append(QByteArray(info->dlpi_name));
            return 0;
        },
        &names);
    QSet<QByteArray> pinned;
    for (const QByteArray &name : names) {
        // Loads nothing: only one already loaded, whose loading (a dlopen on another thread
        // included) is over, since the loader's lock is held for it.
        if (void *handle = dlopen(name.constData(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) {
            pinned.insert(name);
            dlclose(handle); // the count only: the library stays
        }
    }
    return pinned;
}

std::size_t releaseMappings(Mappings which)
{
    const QByteArray program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toLocal8Bit();
    if (which == Mappings::Program && program.isEmpty())
        return 0;
    // The executable (its name is empty in the loader's list) and the dynamic loader stay mapped
    // for the life of the process; a library does once it is pinned.
    const QSet<QByteArray> pinned = which == Mappings::Libraries ? pinnedLibraries() : QSet<QByteArray>();
    const QList<Segment> segments = readOnlySegments([&](const char *name) {
        if (name[0] == '\0')
            return true;
        return which == Mappings::Libraries && pinned.contains(QByteArray(name));
    });
    const auto inSegment = [&segments](quintptr start, quintptr end) {
        return std::any_of(segments.cbegin(), segments.cend(),
                           [&](const Segment &segment) { return segment.start <= start && end <= segment.end; });
    };
    // Read after the pinning: what it says of each mapping holds until the release.
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return 0;
    struct Range {
        quintptr start = 0;
        quintptr end = 0;
        bool wanted = false; // read-only, of a loaded object this release gives back
        bool kept = false;   // private or swapped pages, locked, or a device's mapping
    };
    QList<Range> ranges;
    // Each mapping: "start-end perms offset dev inode path", then its "Key: value" lines.
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const int space = int(line.indexOf(' '));
        if (space <= 0)
            continue;
        const QByteArray first = line.left(space);
        if (first.endsWith(':')) {
            if (ranges.isEmpty())
                continue;
            Range &range = ranges.last();
            if (first == "VmFlags:") {
                // Memory-mapped I/O or raw page frames: not pages of a file.
                const QList<QByteArray> flags = line.mid(space).simplified().split(' ');
                if (flags.contains("io") || flags.contains("pf") || flags.contains("dd"))
                    range.kept = true;
            } else if ((first == "Anonymous:" || first == "Swap:" || first == "Locked:")
                       && line.mid(space).trimmed().split(' ').value(0).toLongLong() > 0) {
                range.kept = true;
            }
            continue;
        }
        Range range;
        const int dash = int(first.indexOf('-'));
        bool startRead = false;
        bool endRead = false;
        range.start = first.left(dash).toULongLong(&startRead, 16);
        range.end = first.mid(dash + 1).toULongLong(&endRead, 16);
        const int path = int(line.indexOf('/'));
        const QByteArray permissions = line.mid(space + 1, 4);
        const QByteArray file = path > 0 ? line.mid(path) : QByteArray();
        const bool readOnly = permissions == "r-xp" || permissions == "r--p";
        const bool named = which == Mappings::Program ? file == program : !file.isEmpty() && !file.endsWith(" (deleted)");
        range.wanted = dash > 0 && startRead && endRead && range.end > range.start && readOnly && named
            && inSegment(range.start, range.end);
        ranges.append(range);
    }
    std::size_t released = 0;
    for (const Range &range : ranges) {
        if (range.wanted && !range.kept
            && madvise(reinterpret_cast<void *>(range.start), range.end - range.start, MADV_DONTNEED) == 0)
            released += range.end - range.start;
    }
    return released;
}

// The settling timer and the releasing thread, owned by the application object: its going
// stops the timer and waits for a release under way.
class Releaser final : public QObject
{
public:
    explicit Releaser(QCoreApplication *app)
        : QObject(app)
    {
        m_settle.setSingleShot(true);
        m_settle.setInterval(kFreedMemorySettle);
        connect(&m_settle, &QTimer::timeout, this, &Releaser::release);
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            m_quitting = true;
            m_settle.stop();
        });
    }
    ~Releaser() override
    {
        m_settle.stop();
        if (m_worker.joinable())
            m_worker.join();
    }

    void schedule()
    {
        if (!m_quitting)
            m_settle.start(); // again from now: the last of the windows closing together counts
    }

    static void setObserver(std::function<void(std::thread::id, std::size_t)> observer)
    {
        std::lock_guard locker(observerLock());
        observerSlot() = std::move(observer);
    }

private:
    void release()
    {
        // Images cached for the closed windows' views; the next window fills it again.
        QPixmapCache::clear();
        {
            std::lock_guard locker(m_lock);
            if (m_running) {
                m_pending = true; // the one under way goes round once more
                return;
            }
            m_running = true;
        }
        if (m_worker.joinable())
            m_worker.join(); // the last one has ended: it said so as its last step
        m_worker = std::thread([this] {
            for (;;) {
                malloc_trim(0);
                const std::size_t released = releaseLibraryPages();
                {
                    std::lock_guard locker(observerLock());
                    if (observerSlot())
                        observerSlot()(std::this_thread::get_id(), released);
                }
                std::lock_guard locker(m_lock);
                if (!std::exchange(m_pending, false)) {
                    m_running = false;
                    return;
                }
            }
        });
    }

    static std::mutex &observerLock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::function<void(std::thread::id, std::size_t)> &observerSlot()
    {
        static std::function<void(std::thread::id, std::size_t)> observer;
        return observer;
    }

    QTimer m_settle;
    std::thread m_worker;
    std::mutex m_lock;
    bool m_running = false; // a release under way
    bool m_pending = false; // asked for again while one was under way
    bool m_quitting = false;
};

Releaser *releaser()
{
    static QPointer<Releaser> made;
    if (!made && QCoreApplication::instance())
        made = new Releaser(QCoreApplication::instance());
    return made;
}

} // namespace

void giveBackFreedMemory()
{
    if (Releaser *r = releaser())
        r->schedule();
}

void setFreedMemoryObserver(std::function<void(std::thread::id, std::size_t)> observer)
{
    Releaser::setObserver(std::move(observer));
}

std::size_t releaseProgramCode()
{
    return releaseMappings(Mappings::Program);
}

std::size_t releaseLibraryPages()
{
    return releaseMappings(Mappings::Libraries);
}

} // namespace mivel
