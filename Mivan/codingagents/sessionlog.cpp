// What the token reader takes from the coding agents' session logs: which files, which lines
// (a byte pre-filter before any JSON decoding), which keys of each line kind, and the chunked
// line reader.
#include "codingagents/tokenusage.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstring>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace mivel {

TokenUsage::Needle TokenUsage::makeNeedle(const QByteArray &bytes)
{
    static constexpr QByteArrayView rarity("qjzxkvbpgwyfmculdrhsnioate");
    const auto rank = [](char c) {
        const qsizetype at = rarity.indexOf(c);
        return at < 0 ? 26 : int(at);
    };
    qsizetype pivot = 0;
    for (qsizetype i = 1; i < bytes.size(); ++i) {
        if (rank(bytes[i]) < rank(bytes[pivot]))
            pivot = i;
    }
    return Needle{bytes, pivot};
}

const QList<TokenUsage::Needle> &TokenUsage::claudeNeedles()
{
    static const QList<Needle> set{makeNeedle(QByteArrayLiteral("\"usage\":"))};
    return set;
}

const QList<TokenUsage::Needle> &TokenUsage::codexNeedles()
{
    static const QList<Needle> set{makeNeedle(QByteArrayLiteral("\"token_count\"")),
                                   makeNeedle(QByteArrayLiteral("\"session_meta\"")),
                                   makeNeedle(QByteArrayLiteral("\"turn_context\""))};
    return set;
}

const QList<TokenUsage::Needle> &TokenUsage::needles(Tool tool)
{
    return tool == Tool::Codex ? codexNeedles() : claudeNeedles();
}

std::vector<qsizetype> TokenUsage::needleOffsets(const QList<Needle> &set, std::span<const char> bytes)
{
    std::vector<qsizetype> out;
    const qsizetype n = qsizetype(bytes.size());
    for (const Needle &needle : set) {
        const qsizetype length = needle.bytes.size();
        const char pivotByte = needle.bytes[needle.pivot];
        qsizetype at = needle.pivot;
        while (at < n) {
            const void *hit = std::memchr(bytes.data() + at, pivotByte, std::size_t(n - at));
            if (!hit)
                break;
            const qsizetype h = static_cast<const char *>(hit) - bytes.data();
            const qsizetype start = h - needle.pivot;
            if (start + length <= n && std::memcmp(bytes.data() + start, needle.bytes.constData(), std::size_t(length)) == 0)
                out.push_back(start);
            at = h + 1;
        }
    }
    if (set.size() > 1)
        std::sort(out.begin(), out.end());
    return out;
}

namespace {

std::optional<QString> text(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

QJsonObject object(const QJsonObject &object, QLatin1StringView key)
{
    return object.value(key).toObject();
}

// A count: integers as they are; other numbers truncated and clamped to the 64-bit range.
std::int64_t count(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return 0;
    const qint64 exact = value.toInteger(std::numeric_limits<qint64>::min());
    if (exact != std::numeric_limits<qint64>::min() || value.toDouble() == double(exact))
        return exact;
    const double d = value.toDouble();
    if (!(d == d))
        return 0;
    if (d >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(d);
}

std::optional<QJsonObject> decode(std::span<const char> line)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(line.data(), qsizetype(line.size())));
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

std::int64_t sub(std::int64_t a, std::int64_t b)
{
    std::int64_t d = 0;
    if (__builtin_sub_overflow(a, b, &d))
        return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return d;
}

TokenUsage::CodexCounts codexCounts(const QJsonObject &o)
{
    return {count(o, QLatin1StringView("input_tokens")), count(o, QLatin1StringView("cached_input_tokens")),
            count(o, QLatin1StringView("cache_write_input_tokens")), count(o, QLatin1StringView("output_tokens")),
            count(o, QLatin1StringView("reasoning_output_tokens")), count(o, QLatin1StringView("total_tokens"))};
}

} // namespace

std::uint64_t TokenUsage::fnv1a(QByteArrayView bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= std::uint8_t(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

bool TokenUsage::takeClaudeLine(std::span<const char> line, FileState &state, QList<Entry> &out)
{
    const auto decoded = decode(line);
    if (!decoded)
        return false;
    const QJsonObject &o = *decoded;
    if (auto cwd = text(o, QLatin1StringView("cwd")))
        state.cwd = std::move(*cwd);
    const QJsonObject message = object(o, QLatin1StringView("message"));
    const QJsonValue usageValue = message.value(QLatin1StringView("usage"));
    if (text(o, QLatin1StringView("type")) != QStringLiteral("assistant") || !usageValue.isObject())
        return true;
    const auto stamp = text(o, QLatin1StringView("timestamp"));
    const auto time = stamp ? parseTimestamp(stamp->toUtf8()) : std::nullopt;
    if (!time)
        return true;
    const QJsonObject usage = usageValue.toObject();
    TokenTotals t;
    t.input = count(usage, QLatin1StringView("input_tokens"));
    t.output = count(usage, QLatin1StringView("output_tokens"));
    t.cacheWrite = count(usage, QLatin1StringView("cache_creation_input_tokens"));
    t.cacheWriteHour = count(object(usage, QLatin1StringView("cache_creation")), QLatin1StringView("ephemeral_1h_input_tokens"));
    t.cacheRead = count(usage, QLatin1StringView("cache_read_input_tokens"));
    if (t.total() < 1)
        return true;
    t.cacheWriteHour = std::min(t.cacheWriteHour, t.cacheWrite);
    t.messages = 1;
    Entry entry;
    entry.time = *time;
    entry.tool = Tool::ClaudeCode;
    entry.model = text(message, QLatin1StringView("model")).value_or(QStringLiteral("unknown"));
    entry.project = state.cwd.value_or(QString());
    const auto id = text(message, QLatin1StringView("id"));
    const auto request = text(o, QLatin1StringView("requestId"));
    if (id || request) {
        entry.key = fnv1a((id ? *id : *request).toUtf8());
        if (entry.key == 0)
            entry.key = 1;
    }
    priceTotals(entry.model, t);
    entry.tokens = t;
    entry.files.append(state.id);
    out.append(std::move(entry));
    return true;
}

bool TokenUsage::takeCodexLine(std::span<const char> line, FileState &state, QList<Entry> &out)
{
    const auto decoded = decode(line);
    if (!decoded)
        return false;
    const QJsonObject &o = *decoded;
    const QJsonValue payloadValue = o.value(QLatin1StringView("payload"));
    const QJsonObject payload = payloadValue.toObject();
    std::optional<QString> kind = text(o, QLatin1StringView("type"));
    if (kind == QStringLiteral("event_msg") && payloadValue.isObject())
        kind = text(payload, QLatin1StringView("type"));
    if (!kind)
        return true;
    const auto cwd = text(payload, QLatin1StringView("cwd"));
    auto model = text(payload, QLatin1StringView("model"));
    if (!model)
        model = text(object(object(payload, QLatin1StringView("base_instructions")), QLatin1StringView("provenance")),
                     QLatin1StringView("model"));
    if (*kind == QLatin1String("session_meta")) {
        if (cwd)
            state.cwd = cwd;
        if (model && !state.model)
            state.model = model;
        return true;
    }
    if (*kind == QLatin1String("turn_context")) {
        if (cwd)
            state.cwd = cwd;
        if (model)
            state.model = model;
        return true;
    }
    if (*kind != QLatin1String("token_count"))
        return true;
    const auto stamp = text(o, QLatin1StringView("timestamp"));
    const auto time = stamp ? parseTimestamp(stamp->toUtf8()) : std::nullopt;
    if (!time)
        return true;
    const QJsonObject info = object(payload, QLatin1StringView("info"));
    const QJsonValue totalValue = info.value(QLatin1StringView("total_token_usage"));
    const QJsonValue lastValue = info.value(QLatin1StringView("last_token_usage"));
    std::optional<CodexCounts> total;
    std::optional<CodexCounts> last;
    if (totalValue.isObject())
        total = codexCounts(totalValue.toObject());
    if (lastValue.isObject())
        last = codexCounts(lastValue.toObject());
    CodexCounts d;
    if (total) {
        const CodexCounts before = state.codexTotal.value_or(CodexCounts{});
        const CodexCounts diff{sub(total->input, before.input),       sub(total->cached, before.cached),
                               sub(total->cacheWrite, before.cacheWrite), sub(total->output, before.output),
                               sub(total->reasoning, before.reasoning), sub(total->total, before.total)};
        const bool forward = diff.input >= 0 && diff.cached >= 0 && diff.cacheWrite >= 0 && diff.output >= 0 &&
                             diff.reasoning >= 0 && diff.total >= 0;
        d = forward ? diff : (last ? *last : *total);
        state.codexTotal = total;
    } else if (last) {
        d = *last;
    } else {
        return true;
    }
    TokenTotals t;
    t.input = std::max<std::int64_t>(d.input, 0);
    const std::int64_t cached = std::max<std::int64_t>(d.cached, 0);
    if (t.input >= cached)
        t.input -= cached;
    t.cacheWrite = std::max<std::int64_t>(d.cacheWrite, 0);
    if (t.input >= t.cacheWrite)
        t.input -= t.cacheWrite;
    t.output = std::max<std::int64_t>(d.output, 0);
    t.cacheRead = cached;
    const std::int64_t sum = addCounts(addCounts(t.input, cached), addCounts(t.cacheWrite, t.output));
    if (sum < d.total)
        t.input = addCounts(t.input, sub(d.total, sum));
    if (t.total() < 1)
        return true;
    t.messages = 1;
    Entry entry;
    entry.time = *time;
    entry.tool = Tool::Codex;
    entry.model = state.model.value_or(QStringLiteral("unknown"));
    entry.project = state.cwd.value_or(QString());
    priceTotals(entry.model, t);
    entry.tokens = t;
    entry.files.append(state.id);
    out.append(std::move(entry));
    return true;
}

bool TokenUsage::takeLine(std::span<const char> line, FileState &state, QList<Entry> &out)
{
    return state.tool == Tool::Codex ? takeCodexLine(line, state, out) : takeClaudeLine(line, state, out);
}

namespace {

bool digits(QByteArrayView t, qsizetype at, qsizetype n, int &value)
{
    value = 0;
    for (qsizetype i = at; i < at + n; ++i) {
        const char c = t[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::optional<double> fixedLayout(QByteArrayView t)
{
    if (t.size() < 20 || t[4] != '-' || t[7] != '-' || (t[10] != 'T' && t[10] != ' ') || t[13] != ':' || t[16] != ':')
        return std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(t, 0, 4, year) || !digits(t, 5, 2, month) || !digits(t, 8, 2, day) || !digits(t, 11, 2, hour) ||
        !digits(t, 14, 2, minute) || !digits(t, 17, 2, second))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    qsizetype at = 19;
    double fraction = 0;
    if (t[at] == '.') {
        ++at;
        double scale = 0.1;
        while (at < t.size() && t[at] >= '0' && t[at] <= '9') {
            fraction += (t[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at >= t.size())
            return std::nullopt;
    }
    if (at >= t.size())
        return std::nullopt;
    std::int64_t offset = 0;
    const char zone = t[at];
    if (zone == '+' || zone == '-') {
        int zh = 0, zm = 0;
        if (at + 3 > t.size() || !digits(t, at + 1, 2, zh))
            return std::nullopt;
        qsizetype m = at + 3;
        if (m < t.size() && t[m] == ':')
            ++m;
        if (m + 2 > t.size() || !digits(t, m, 2, zm))
            zm = 0;
        offset = (zh * 3600 + zm * 60) * (zone == '-' ? -1 : 1);
    } else if (zone != 'Z') {
        return std::nullopt;
    }
    const std::int64_t seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
    return double(seconds) + fraction;
}

} // namespace

std::optional<double> TokenUsage::parseTimestamp(QByteArrayView text)
{
    if (const auto fixed = fixedLayout(text))
        return fixed;
    const QString s = QString::fromUtf8(text);
    const QDateTime parsed = QDateTime::fromString(s, Qt::ISODateWithMs);
    // Only a time that names its zone is a moment.
    if (!parsed.isValid() || parsed.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    return double(parsed.toMSecsSinceEpoch()) / 1000.0;
}

namespace {

// The entries of a folder, without "." and "..", each with whether it is a folder (links are not
// followed). False when the folder is there but can't be read; a missing folder is empty.
bool listFolder(const QString &folder, QList<std::pair<QString, bool>> &out)
{
    out.clear();
    const QByteArray path = QFile::encodeName(folder);
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return errno == ENOENT || errno == ENOTDIR;
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            isFolder = ::lstat((path + '/' + name).constData(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        out.append({QFile::decodeName(name), isFolder});
        errno = 0;
    }
    const bool ok = errno == 0;
    ::closedir(dir);
    return ok;
}

} // namespace

QList<TokenUsage::LogFile> TokenUsage::logFiles(const QString &claudeRoot, const QString &codexRoot, QStringList *unlisted)
{
    QList<LogFile> out;
    QList<std::pair<QString, bool>> entries;
    const auto names = [&](const QString &folder) {
        QStringList list;
        if (!listFolder(folder, entries)) {
            if (unlisted)
                unlisted->append(folder);
            return list;
        }
        for (const auto &e : std::as_const(entries))
            list.append(e.first);
        return list;
    };
    const QLatin1StringView suffix(".jsonl");
    const QString projects = claudeRoot + QStringLiteral("/projects");
    for (const QString &project : names(projects)) {
        const QString folder = projects + QLatin1Char('/') + project;
        const QStringList inside = names(folder);
        for (const QString &name : inside) {
            if (name.endsWith(suffix, Qt::CaseSensitive))
                out.append({folder + QLatin1Char('/') + name, Tool::ClaudeCode});
        }
        for (const QString &name : inside) {
            if (name.endsWith(suffix, Qt::CaseSensitive))
                continue;
            const QString sub = folder + QLatin1Char('/') + name + QStringLiteral("/subagents");
            for (const QString &log : names(sub)) {
                if (log.endsWith(suffix, Qt::CaseSensitive))
                    out.append({sub + QLatin1Char('/') + log, Tool::ClaudeCode});
            }
        }
    }
    // Codex's sessions/<year>/<month>/<day>/…: every level below, links not followed.
    for (const char *part : {"/sessions", "/archived_sessions"}) {
        QStringList pending{codexRoot + QLatin1String(part)};
        while (!pending.isEmpty()) {
            const QString folder = pending.takeFirst();
            if (!listFolder(folder, entries)) {
                if (unlisted)
                    unlisted->append(folder);
                continue;
            }
            QStringList below;
            for (const auto &[name, isFolder] : std::as_const(entries)) {
                const QString path = folder + QLatin1Char('/') + name;
                if (isFolder)
                    below.append(path);
                else if (name.endsWith(suffix, Qt::CaseSensitive))
                    out.append({path, Tool::Codex});
            }
            pending = below + pending;
        }
    }
    return out;
}

TokenUsage::ScanEnd TokenUsage::scanLines(const ReadAt &read, std::int64_t start, FileState &state, QList<Entry> &out,
                                          qsizetype lineLimit)
{
    constexpr qsizetype chunk = 1 << 20;
    const QList<Needle> &set = needles(state.tool);
    std::vector<char> buffer(static_cast<std::size_t>(std::min(chunk, lineLimit)));
    qsizetype filled = 0;
    std::int64_t base = start;
    bool skipping = false; // inside a line longer than the limit: passed over undecoded
    std::int64_t skipStart = 0;
    qsizetype largest = qsizetype(buffer.size());
    for (;;) {
        if (filled == qsizetype(buffer.size())) {
            if (filled >= lineLimit) {
                // The line is longer than any log line: drop what is held and pass over the rest.
                if (!skipping)
                    skipStart = base;
                skipping = true;
                base += filled;
                filled = 0;
            } else {
                buffer.resize(buffer.size() * 2);
                largest = std::max(largest, qsizetype(buffer.size()));
            }
        }
        const qint64 got = read(base + filled, std::span<char>(buffer.data() + filled, buffer.size() - std::size_t(filled)));
        if (got <= 0) {
            std::int64_t resume = skipping ? skipStart : base;
            if (!skipping && filled > 0) {
                const std::span<const char> rest(buffer.data(), std::size_t(filled));
                if (!needleOffsets(set, rest).empty() && takeLine(rest, state, out))
                    resume = base + filled;
            }
            return {resume, base + filled, largest};
        }
        const char *fresh = buffer.data() + filled;
        const void *anyFeed = std::memchr(fresh, '\n', std::size_t(got));
        if (!anyFeed) {
            filled += qsizetype(got);
        } else {
            qsizetype last = filled + qsizetype(got) - 1;
            while (buffer[std::size_t(last)] != '\n')
                --last;
            qsizetype lineStart = 0;
            if (skipping) {
                // The over-long line ends at the first line feed.
                lineStart = static_cast<const char *>(anyFeed) - buffer.data() + 1;
                skipping = false;
            }
            const std::span<const char> lines(buffer.data() + lineStart, std::size_t(std::max<qsizetype>(last - lineStart, 0)));
            const std::vector<qsizetype> offsets = needleOffsets(set, lines);
            std::size_t next = 0;
            qsizetype at = 0;
            const qsizetype span = qsizetype(lines.size());
            while (at <= span && next < offsets.size()) {
                const void *feed = std::memchr(lines.data() + at, '\n', std::size_t(span - at));
                const qsizetype end = feed ? static_cast<const char *>(feed) - lines.data() : span;
                if (offsets[next] < end) {
                    takeLine(lines.subspan(std::size_t(at), std::size_t(end - at)), state, out);
                    while (next < offsets.size() && offsets[next] < end)
                        ++next;
                }
                at = end + 1;
            }
            const qsizetype carried = filled + qsizetype(got) - (last + 1);
            std::memmove(buffer.data(), buffer.data() + last + 1, std::size_t(carried));
            base += last + 1;
            filled = carried;
        }
        if (qsizetype(buffer.size()) > 4 * chunk && filled < chunk) {
            buffer.resize(std::size_t(chunk));
            buffer.shrink_to_fit();
        }
    }
}

} // namespace mivel
