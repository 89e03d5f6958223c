// The incremental reader of the session logs and the summaries of its records.
#include "codingagents/tokenusage.h"

#include "codingagents/agentwatch.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <numeric>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivel {

TokenUsage::TokenUsage(QString claudeRoot, QString codexRoot, QTimeZone zone)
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
    for (const LogFile &file : logFiles(m_claudeRoot, m_codexRoot)) {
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
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (!seen.contains(it.key())) {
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

QList<double> TokenUsage::dayStarts(int days, double now) const
{
    QList<double> out;
    const QDate today = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(now * 1000.0)), m_zone).date();
    for (int k = 1 - days; k <= 1; ++k) {
        const QDateTime start = today.addDays(k).startOfDay(m_zone);
        if (start.isValid())
            out.append(double(start.toMSecsSinceEpoch()) / 1000.0);
    }
    return out;
}

QList<TokenUsage::UsageDay> TokenUsage::days(int count, double now) const
{
    const QList<double> starts = dayStarts(count, now);
    QList<UsageDay> out;
    for (qsizetype i = 0; i + 1 < starts.size(); ++i)
        out.append(UsageDay{starts[i], {}, {}});
    if (out.isEmpty())
        return out;
    // Per tool in a plain array while walking; into the day's map once at the end.
    std::vector<std::array<std::optional<TokenTotals>, allTools.size()>> perTool(std::size_t(out.size()));
    {
        QMutexLocker locked(&m_lock);
        for (const Entry &e : m_entries) {
            if (e.time < starts.first() || e.time >= starts.last())
                continue;
            const auto at = std::upper_bound(starts.begin(), starts.end() - 1, e.time) - starts.begin() - 1;
            out[at].totals.add(e.tokens);
            auto &slot = perTool[std::size_t(at)][std::size_t(e.tool)];
            if (!slot)
                slot = TokenTotals{};
            slot->add(e.tokens);
        }
    }
    for (qsizetype d = 0; d < out.size(); ++d) {
        for (const Tool tool : allTools) {
            if (const auto &slot = perTool[std::size_t(d)][std::size_t(tool)])
                out[d].tools.insert(tool, *slot);
        }
    }
    return out;
}

QList<TokenUsage::ProjectUsage> TokenUsage::projects(int days, double now) const
{
    const QList<double> starts = dayStarts(days, now);
    QList<ProjectUsage> out;
    if (starts.size() < 2)
        return out;
    // Stored texts are interned: equal texts share one storage, so its address is the group.
    QHash<const QChar *, qsizetype> at;
    std::vector<std::array<std::optional<TokenTotals>, allTools.size()>> perTool;
    {
        QMutexLocker locked(&m_lock);
        for (const Entry &e : m_entries) {
            if (e.time < starts.first() || e.time >= starts.last())
                continue;
            auto found = at.constFind(e.project.constData());
            if (found == at.cend()) {
                found = at.insert(e.project.constData(), out.size());
                out.append(ProjectUsage{AgentWatch::lastComponent(e.project), e.project, {}, {}});
                perTool.emplace_back();
            }
            out[*found].totals.add(e.tokens);
            auto &slot = perTool[std::size_t(*found)][std::size_t(e.tool)];
            if (!slot)
                slot = TokenTotals{};
            slot->add(e.tokens);
        }
    }
    for (qsizetype i = 0; i < out.size(); ++i) {
        for (const Tool tool : allTools) {
            if (const auto &slot = perTool[std::size_t(i)][std::size_t(tool)])
                out[i].tools.insert(tool, *slot);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const ProjectUsage &a, const ProjectUsage &b) { return a.totals.total() > b.totals.total(); });
    return out;
}

QList<TokenUsage::ModelUsage> TokenUsage::models(int days, double now) const
{
    const QList<double> starts = dayStarts(days, now);
    QList<ModelUsage> out;
    if (starts.size() < 2)
        return out;
    QHash<std::pair<const QChar *, int>, qsizetype> at;
    {
        QMutexLocker locked(&m_lock);
        for (const Entry &e : m_entries) {
            if (e.time < starts.first() || e.time >= starts.last())
                continue;
            const std::pair<const QChar *, int> key{e.model.constData(), int(e.tool)};
            auto found = at.constFind(key);
            if (found == at.cend()) {
                found = at.insert(key, out.size());
                out.append(ModelUsage{e.model, e.tool, {}});
            }
            out[*found].totals.add(e.tokens);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const ModelUsage &a, const ModelUsage &b) { return a.totals.total() > b.totals.total(); });
    return out;
}

namespace {

template<class Tokens>
std::optional<TokenUsage::Window> walkWindow(const std::vector<std::pair<double, std::uint32_t>> &order, Tokens tokens,
                                             TokenUsage::Tool tool, double now)
{
    constexpr double span = 18'000;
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

} // namespace

std::optional<TokenUsage::Window> TokenUsage::window(std::vector<std::pair<double, TokenTotals>> pairs, Tool tool, double now)
{
    std::vector<std::pair<double, std::uint32_t>> order(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i)
        order[i] = {pairs[i].first, std::uint32_t(i)};
    if (!std::is_sorted(order.begin(), order.end()))
        std::sort(order.begin(), order.end());
    return walkWindow(order, [&](std::uint32_t at) -> const TokenTotals & { return pairs[at].second; }, tool, now);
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
    s.week = days(7, now);
    if (!s.week.isEmpty()) {
        s.today = s.week.last();
    } else {
        const QDate today = QDateTime::fromMSecsSinceEpoch(qint64(now * 1000.0), m_zone).date();
        s.today.day = double(today.startOfDay(m_zone).toMSecsSinceEpoch()) / 1000.0;
    }
    s.projects = projects(7, now);
    s.models = models(7, now);
    // The windows walk the records in time order through small (time, position) pairs, under
    // the lock: copying every record's counts out would cost more than the walk.
    {
        QMutexLocker locked(&m_lock);
        std::array<std::vector<std::pair<double, std::uint32_t>>, allTools.size()> order;
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            order[std::size_t(m_entries[i].tool)].emplace_back(m_entries[i].time, std::uint32_t(i));
        for (const Tool tool : allTools) {
            auto &list = order[std::size_t(tool)];
            if (!std::is_sorted(list.begin(), list.end()))
                std::sort(list.begin(), list.end());
            if (auto w = walkWindow(list, [&](std::uint32_t at) -> const TokenTotals & { return m_entries[at].tokens; }, tool, now))
                s.windows.append(*w);
        }
    }
    return s;
}

} // namespace mivel
