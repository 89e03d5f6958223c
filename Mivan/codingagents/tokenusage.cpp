// The incremental reader of the session logs and the summaries of its records.
#include "codingagents/tokenusage.h"

#include "codingagents/agentwatch.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivel {

TokenUsage::TokenUsage(QString claudeRoot, QString codexRoot, std::optional<QTimeZone> zone)
    : m_claudeRoot(std::move(claudeRoot))
    , m_codexRoot(std::move(codexRoot))
    , m_zone(std::move(zone))
{
}

std::optional<TokenUsage::FileRead> TokenUsage::readFile(const Job &job)
{
    // Non-blocking: a FIFO put in a log folder never holds the refresh.
    const int fd = ::open(QFile::encodeName(job.path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    const ReadAt read = [fd](std::int64_t offset, std::span<char> into) -> qint64 {
        for (;;) {
            const ssize_t got = ::pread(fd, into.data(), into.size(), off_t(offset));
            if (got < 0 && errno == EINTR)
                continue;
            return qint64(got);
        }
    };
    QByteArray head(int(std::min<std::int64_t>(job.size, 256)), Qt::Uninitialized);
    qsizetype headLength = 0;
    while (headLength < head.size()) {
        const qint64 got = read(headLength, std::span<char>(head.data() + headLength, std::size_t(head.size() - headLength)));
        if (got <= 0)
            break;
        headLength += qsizetype(got);
    }
    head.truncate(headLength);

    FileRead result;
    std::int64_t start = 0;
    const auto sameHead = [&](const QByteArray &known) {
        const qsizetype n = std::min(head.size(), known.size());
        return std::memcmp(head.constData(), known.constData(), std::size_t(n)) == 0;
    };
    if (job.known && job.known->inode == job.inode && job.size >= job.known->size && sameHead(job.known->head)) {
        result.state = *job.known;
        result.state.head = head;
        start = job.known->offset;
    } else {
        result.state.id = job.freshID;
        result.state.tool = job.tool;
        result.state.inode = job.inode;
        result.state.head = head;
        result.restarted = job.known.has_value();
    }
    const ScanEnd end = scanLines(read, start, result.state, result.entries);
    result.state.offset = end.resume;
    result.state.size = std::max(job.size, end.end);
    result.state.mtime = job.mtime;
    ::close(fd);
    return result;
}

void TokenUsage::refresh()
{
    QMutexLocker refreshing(&m_refreshing);
    QSet<QString> seen;
    QSet<std::int32_t> dropped;
    std::vector<Job> jobs;
    QStringList unlisted;
    for (const LogFile &file : logFiles(m_claudeRoot, m_codexRoot, &unlisted)) {
        seen.insert(file.path);
        struct stat st {};
        if (::stat(QFile::encodeName(file.path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const std::int64_t mtime = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
        const auto known = m_files.constFind(file.path);
        if (known != m_files.cend() && known->inode == std::uint64_t(st.st_ino) && known->size == std::int64_t(st.st_size) &&
            known->mtime == mtime)
            continue;
        Job job{file.path, file.tool, std::int64_t(st.st_size), std::uint64_t(st.st_ino), mtime, std::nullopt, m_nextFile};
        if (known != m_files.cend())
            job.known = *known;
        jobs.push_back(std::move(job));
        if (m_nextFile < std::numeric_limits<std::int32_t>::max())
            ++m_nextFile;
    }
    // A file under a folder that couldn't be listed this time is not taken as gone.
    const auto underUnlisted = [&unlisted](const QString &path) {
        return std::any_of(unlisted.cbegin(), unlisted.cend(),
                           [&path](const QString &folder) { return path.startsWith(folder + QLatin1Char('/')); });
    };
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (!seen.contains(it.key()) && !underUnlisted(it.key())) {
            dropped.insert(it->id);
            it = m_files.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<std::size_t> order(jobs.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return jobs[a].size > jobs[b].size; });
    // Each worker writes only its own slot.
    std::vector<std::optional<FileRead>> reads(jobs.size());
    QtConcurrent::blockingMap(order, [&](std::size_t k) { reads[k] = readFile(jobs[k]); });
    m_opened = int(jobs.size());
    QList<Entry> fresh;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (!reads[i])
            continue;
        if (reads[i]->restarted && jobs[i].known)
            dropped.insert(jobs[i].known->id);
        m_files.insert(jobs[i].path, reads[i]->state);
        fresh.append(std::move(reads[i]->entries));
    }
    QMutexLocker locked(&m_lock);
    merge(std::move(fresh), dropped);
}

QString TokenUsage::intern(const QString &text)
{
    const auto found = m_names.constFind(text);
    if (found != m_names.cend())
        return *found;
    m_names.insert(text, text);
    return text;
}

void TokenUsage::merge(QList<Entry> fresh, const QSet<std::int32_t> &dropped)
{
    if (!dropped.isEmpty()) {
        QList<Entry> kept;
        kept.reserve(m_entries.size());
        for (Entry &entry : m_entries) {
            QVarLengthArray<std::int32_t, 2> files;
            for (const std::int32_t f : entry.files) {
                if (!dropped.contains(f))
                    files.append(f);
            }
            if (files.isEmpty())
                continue;
            entry.files = files;
            kept.append(std::move(entry));
        }
        m_entries = std::move(kept);
        m_index.clear();
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].key != 0)
                m_index.insert(m_entries[i].key, i);
        }
    }
    for (Entry &entry : fresh) {
        if (entry.key != 0) {
            if (const auto at = m_index.constFind(entry.key); at != m_index.cend()) {
                Entry &stored = m_entries[*at];
                TokenTotals &t = stored.tokens;
                t.input = std::max(t.input, entry.tokens.input);
                t.output = std::max(t.output, entry.tokens.output);
                t.cacheWrite = std::max(t.cacheWrite, entry.tokens.cacheWrite);
                t.cacheWriteHour = std::max(t.cacheWriteHour, entry.tokens.cacheWriteHour);
                t.cacheRead = std::max(t.cacheRead, entry.tokens.cacheRead);
                priceTotals(stored.model, t);
                for (const std::int32_t f : entry.files) {
                    if (!stored.files.contains(f))
                        stored.files.append(f);
                }
                continue;
            }
        }
        entry.model = intern(entry.model);
        entry.project = intern(entry.project);
        if (entry.key != 0)
            m_index.insert(entry.key, m_entries.size());
        m_entries.append(std::move(entry));
    }
}

void TokenUsage::addEntries(QList<Entry> entries)
{
    QMutexLocker locked(&m_lock);
    merge(std::move(entries), {});
}

QList<TokenUsage::Entry> TokenUsage::entries() const
{
    QMutexLocker locked(&m_lock);
    return m_entries;
}

QHash<QString, TokenUsage::FileState> TokenUsage::fileStates() const
{
    QMutexLocker refreshing(const_cast<QMutex *>(&m_refreshing));
    return m_files;
}

std::int32_t TokenUsage::nextFileNumber() const
{
    QMutexLocker refreshing(const_cast<QMutex *>(&m_refreshing));
    return m_nextFile;
}

int TokenUsage::filesOpened() const
{
    QMutexLocker refreshing(const_cast<QMutex *>(&m_refreshing));
    return m_opened;
}

// ---- summaries ----

QTimeZone TokenUsage::zone() const
{
    return m_zone ? *m_zone : QTimeZone::systemTimeZone();
}

QList<double> TokenUsage::dayStarts(int days, double now) const
{
    QList<double> out;
    const QTimeZone zone = this->zone();
    const QDate today = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(now * 1000.0)), zone).date();
    for (int k = 1 - days; k <= 1; ++k) {
        const QDateTime start = today.addDays(k).startOfDay(zone);
        if (start.isValid())
            out.append(double(start.toMSecsSinceEpoch()) / 1000.0);
    }
    return out;
}

namespace {

// The groups of a summary keyed by the address of an interned text (with the tool in its low
// bit): a flat table, as the walk looks up one group per record.
class GroupTable
{
public:
    // The group of `key`; `make()` adds a new one and returns its number.
    template<class Make>
    qsizetype find(std::uintptr_t key, Make make)
    {
        if (m_lastGroup >= 0 && m_lastKey == key)
            return m_lastGroup;
        if (2 * (m_used + 1) > m_slots.size())
            grow();
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = slotOf(key, mask);; at = (at + 1) & mask) {
            Slot &slot = m_slots[at];
            if (slot.group < 0) {
                slot = Slot{key, make()};
                ++m_used;
                m_lastKey = key;
                return m_lastGroup = slot.group;
            }
            if (slot.key == key) {
                m_lastKey = key;
                return m_lastGroup = slot.group;
            }
        }
    }

private:
    struct Slot {
        std::uintptr_t key = 0;
        qsizetype group = -1;
    };
    static std::size_t slotOf(std::uintptr_t key, std::size_t mask)
    {
        return std::size_t((std::uint64_t(key) * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
    }
    void grow()
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::max<std::size_t>(64, 2 * m_slots.size())));
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.group < 0)
                continue;
            std::size_t at = slotOf(slot.key, mask);
            while (m_slots[at].group >= 0)
                at = (at + 1) & mask;
            m_slots[at] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
    std::uintptr_t m_lastKey = 0;
    qsizetype m_lastGroup = -1;
};

using PerTool = std::array<std::optional<TokenTotals>, TokenUsage::allTools.size()>;

void addPerTool(PerTool &sums, TokenUsage::Tool tool, const TokenTotals &tokens)
{
    auto &slot = sums[std::size_t(tool)];
    if (!slot)
        slot = TokenTotals{};
    slot->add(tokens);
}

void putPerTool(const PerTool &sums, QHash<TokenUsage::Tool, TokenTotals> &into)
{
    for (const TokenUsage::Tool tool : TokenUsage::allTools) {
        if (const auto &slot = sums[std::size_t(tool)])
            into.insert(tool, *slot);
    }
}

} // namespace

void TokenUsage::tallyLocked(const QList<double> &starts, QList<UsageDay> *days, QList<ProjectUsage> *projects,
                             QList<ModelUsage> *models, std::array<std::vector<std::pair<double, std::uint32_t>>, allTools.size()> *order) const
{
    // Days, folders and models each add their records in the stored order (the costs are sums
    // of doubles, so the order is part of the result).
    if (days) {
        days->clear();
        for (qsizetype i = 0; i + 1 < starts.size(); ++i)
            days->append(UsageDay{starts[i], {}, {}});
    }
    if (projects)
        projects->clear();
    if (models)
        models->clear();
    const bool counted = starts.size() >= 2;
    const double from = counted ? starts.first() : 0;
    const double until = counted ? starts.last() : 0;
    std::vector<PerTool> dayTools(days ? std::size_t(days->size()) : 0);
    std::vector<PerTool> projectTools;
    GroupTable projectGroups;
    GroupTable modelGroups;
    if (order) {
        for (auto &list : *order) {
            list.clear();
            list.reserve(std::size_t(m_entries.size()));
        }
    }
    qsizetype day = 0;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries[i];
        // A time after now is never walked, but such records stay in the pairs as they always were.
        if (order)
            (*order)[std::size_t(e.tool)].emplace_back(e.time, std::uint32_t(i));
        if (!counted || e.time < from || e.time >= until)
            continue;
        if (days) {
            // Records mostly come in runs of one day: try the last day first.
            if (!(e.time >= starts[day] && e.time < starts[day + 1]))
                day = std::upper_bound(starts.begin(), starts.end() - 1, e.time) - starts.begin() - 1;
            (*days)[day].totals.add(e.tokens);
            addPerTool(dayTools[std::size_t(day)], e.tool, e.tokens);
        }
        if (projects) {
            const qsizetype at = projectGroups.find(std::uintptr_t(e.project.constData()), [&] {
                projects->append(ProjectUsage{AgentWatch::lastComponent(e.project), e.project, {}, {}});
                projectTools.emplace_back();
                return projects->size() - 1;
            });
            (*projects)[at].totals.add(e.tokens);
            addPerTool(projectTools[std::size_t(at)], e.tool, e.tokens);
        }
        if (models) {
            // Texts are stored two-byte aligned, so the low bit is free for the tool.
            const qsizetype at = modelGroups.find(std::uintptr_t(e.model.constData()) | std::uintptr_t(e.tool), [&] {
                models->append(ModelUsage{e.model, e.tool, {}});
                return models->size() - 1;
            });
            (*models)[at].totals.add(e.tokens);
        }
    }
    if (days) {
        for (qsizetype d = 0; d < days->size(); ++d)
            putPerTool(dayTools[std::size_t(d)], (*days)[d].tools);
    }
    if (projects) {
        for (qsizetype p = 0; p < projects->size(); ++p)
            putPerTool(projectTools[std::size_t(p)], (*projects)[p].tools);
        std::stable_sort(projects->begin(), projects->end(),
                         [](const ProjectUsage &a, const ProjectUsage &b) { return a.totals.total() > b.totals.total(); });
    }
    if (models) {
        std::stable_sort(models->begin(), models->end(),
                         [](const ModelUsage &a, const ModelUsage &b) { return a.totals.total() > b.totals.total(); });
    }
}

QList<TokenUsage::UsageDay> TokenUsage::days(int count, double now) const
{
    const QList<double> starts = dayStarts(count, now);
    QList<UsageDay> out;
    QMutexLocker locked(&m_lock);
    tallyLocked(starts, &out, nullptr, nullptr, nullptr);
    return out;
}

QList<TokenUsage::ProjectUsage> TokenUsage::projects(int days, double now) const
{
    const QList<double> starts = dayStarts(days, now);
    QList<ProjectUsage> out;
    if (starts.size() < 2)
        return out;
    QMutexLocker locked(&m_lock);
    tallyLocked(starts, nullptr, &out, nullptr, nullptr);
    return out;
}

QList<TokenUsage::ModelUsage> TokenUsage::models(int days, double now) const
{
    const QList<double> starts = dayStarts(days, now);
    QList<ModelUsage> out;
    if (starts.size() < 2)
        return out;
    QMutexLocker locked(&m_lock);
    tallyLocked(starts, nullptr, nullptr, &out, nullptr);
    return out;
}

namespace {

using TimeOrder = std::vector<std::pair<double, std::uint32_t>>;

// The walk over the pairs in (time, position) order: a record at or past the open window's end
// opens the next one on the whole hour at or before it.
template<class Tokens>
std::optional<TokenUsage::Window> sortedWalk(TimeOrder order, Tokens tokens, TokenUsage::Tool tool, double now)
{
    constexpr double span = 18'000;
    if (!std::is_sorted(order.begin(), order.end()))
        std::sort(order.begin(), order.end());
    std::optional<double> start;
    TokenTotals sum;
    for (const auto &[time, at] : order) {
        if (time > now)
            continue;
        if (!start || time >= *start + span) {
            start = std::floor(time / 3600.0) * 3600.0;
            sum = {};
        }
        sum.add(tokens(at));
    }
    if (start && now < *start + span)
        return TokenUsage::Window{tool, *start, *start + span, sum};
    return std::nullopt;
}

// The same window as `sortedWalk` without sorting every record: which record opens each window
// depends only on the earliest time of each hour (a window ends on a whole hour), so the walk
// goes over the hours, and only the records of the last window are sorted to sum them in time
// order. Times that aren't finite, a span of hours far wider than the records, or a time that
// divides into the hour after its own take the sorted walk.
template<class Tokens>
std::optional<TokenUsage::Window> hourWalk(const TimeOrder &order, Tokens tokens, TokenUsage::Tool tool, double now)
{
    constexpr double span = 18'000;
    constexpr double hour = 3600;
    constexpr std::size_t spanHours = 5;
    double earliest = std::numeric_limits<double>::infinity();
    double latest = -std::numeric_limits<double>::infinity();
    for (const auto &[time, at] : order) {
        if (time > now)
            continue;
        if (!std::isfinite(time))
            return sortedWalk(order, tokens, tool, now);
        earliest = std::min(earliest, time);
        latest = std::max(latest, time);
    }
    if (earliest > latest)
        return std::nullopt;
    const double firstHour = std::floor(earliest / hour);
    const double hours = std::floor(latest / hour) - firstHour + 1;
    if (!(hours <= 2.0 * double(order.size()) + 100'000.0))
        return sortedWalk(order, tokens, tool, now);
    constexpr double none = std::numeric_limits<double>::infinity();
    std::vector<double> least(std::size_t(hours), none);
    for (const auto &[time, at] : order) {
        if (time > now)
            continue;
        double &slot = least[std::size_t(std::floor(time / hour) - firstHour)];
        slot = std::min(slot, time);
    }
    std::size_t current = 0;
    double opener = least[0];
    for (;;) {
        const double end = (firstHour + double(current)) * hour + span;
        std::size_t next = current + spanHours;
        while (next < least.size() && least[next] == none)
            ++next;
        if (next >= least.size())
            break;
        if (least[next] < end)
            return sortedWalk(order, tokens, tool, now);
        current = next;
        opener = least[next];
    }
    const double start = (firstHour + double(current)) * hour;
    if (!(now < start + span))
        return std::nullopt;
    TimeOrder last;
    for (const auto &pair : order) {
        if (pair.first <= now && pair.first >= opener)
            last.push_back(pair);
    }
    std::sort(last.begin(), last.end());
    TokenTotals sum;
    for (const auto &[time, at] : last)
        sum.add(tokens(at));
    return TokenUsage::Window{tool, start, start + span, sum};
}

} // namespace

std::optional<TokenUsage::Window> TokenUsage::window(std::vector<std::pair<double, TokenTotals>> pairs, Tool tool, double now)
{
    TimeOrder order(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i)
        order[i] = {pairs[i].first, std::uint32_t(i)};
    return hourWalk(order, [&](std::uint32_t at) -> const TokenTotals & { return pairs[at].second; }, tool, now);
}

TokenTotals TokenUsage::Summary::weekTotals() const
{
    TokenTotals out;
    for (const UsageDay &day : week)
        out.add(day.totals);
    return out;
}

TokenUsage::Summary TokenUsage::summary(double now) const
{
    Summary s;
    s.at = now;
    const QList<double> starts = dayStarts(7, now);
    // One walk over the records under the lock for the days, folders, models and the windows'
    // (time, position) pairs; the windows then read the counts of their own records.
    QMutexLocker locked(&m_lock);
    std::array<TimeOrder, allTools.size()> order;
    tallyLocked(starts, &s.week, &s.projects, &s.models, &order);
    for (const Tool tool : allTools) {
        if (auto w = hourWalk(order[std::size_t(tool)], [&](std::uint32_t at) -> const TokenTotals & { return m_entries[at].tokens; },
                              tool, now))
            s.windows.append(*w);
    }
    locked.unlock();
    if (!s.week.isEmpty()) {
        s.today = s.week.last();
    } else {
        const QTimeZone zone = this->zone();
        const QDate today = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(now * 1000.0)), zone).date();
        s.today.day = double(today.startOfDay(zone).toMSecsSinceEpoch()) / 1000.0;
    }
    return s;
}

} // namespace mivel
