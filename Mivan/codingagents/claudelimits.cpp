#include "codingagents/claudelimits.h"

#include "app/privatestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivel {
namespace {

constexpr int maxDepth = 512;
constexpr int writeAttempts = 3;
// The reset times taken as real: up to the end of the year 9999.
constexpr double latestReset = 253402300799.0;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// ---- the JSON scanner -------------------------------------------------------------------

class Scanner
{
public:
    explicit Scanner(QByteArrayView text)
        : m_p(text.data())
        , m_n(text.size())
    {
    }

    qsizetype at() const { return m_i; }
    bool atEnd() const { return m_i >= m_n; }
    char peek() const { return m_i < m_n ? m_p[m_i] : '\0'; }

    void skipByteOrderMark()
    {
        if (m_n >= 3 && uchar(m_p[0]) == 0xEF && uchar(m_p[1]) == 0xBB && uchar(m_p[2]) == 0xBF)
            m_i = 3;
    }

    void whitespace()
    {
        while (m_i < m_n && (m_p[m_i] == ' ' || m_p[m_i] == '\t' || m_p[m_i] == '\n' || m_p[m_i] == '\r'))
            ++m_i;
    }

    bool take(char c)
    {
        if (peek() != c || atEnd())
            return false;
        ++m_i;
        return true;
    }

    bool value(int depth)
    {
        if (depth > maxDepth || atEnd())
            return false;
        switch (m_p[m_i]) {
        case '{':
            return object(depth, nullptr);
        case '[':
            return array(depth);
        case '"':
            return string();
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number();
        }
    }

    // An object; with `members`, its members are listed (key ranges and decoded keys).
    bool object(int depth, QList<ClaudeLimits::ObjectText::Member> *members)
    {
        if (!take('{'))
            return false;
        whitespace();
        if (take('}'))
            return true;
        for (;;) {
            ClaudeLimits::ObjectText::Member member;
            member.keyStart = m_i;
            if (!string())
                return false;
            const qsizetype keyEnd = m_i;
            whitespace();
            if (!take(':'))
                return false;
            whitespace();
            member.valueStart = m_i;
            if (!value(depth + 1))
                return false;
            member.valueEnd = m_i;
            if (members) {
                member.key = decodeString(QByteArrayView(m_p + member.keyStart, keyEnd - member.keyStart));
                members->append(member);
            }
            whitespace();
            if (take('}'))
                return true;
            if (!take(','))
                return false;
            whitespace();
        }
    }

private:
    bool array(int depth)
    {
        if (!take('['))
            return false;
        whitespace();
        if (take(']'))
            return true;
        for (;;) {
            if (!value(depth + 1))
                return false;
            whitespace();
            if (take(']'))
                return true;
            if (!take(','))
                return false;
            whitespace();
        }
    }

    bool literal(const char *word)
    {
        const qsizetype length = qsizetype(std::strlen(word));
        if (m_n - m_i < length || std::memcmp(m_p + m_i, word, std::size_t(length)) != 0)
            return false;
        m_i += length;
        return true;
    }

    bool digits()
    {
        const qsizetype start = m_i;
        while (m_i < m_n && m_p[m_i] >= '0' && m_p[m_i] <= '9')
            ++m_i;
        return m_i > start;
    }

    bool number()
    {
        take('-');
        if (take('0')) {
            // no leading zeros
        } else if (atEnd() || m_p[m_i] < '1' || m_p[m_i] > '9' || !digits()) {
            return false;
        }
        if (take('.') && !digits())
            return false;
        if (peek() == 'e' || peek() == 'E') {
            ++m_i;
            if (!take('+'))
                take('-');
            if (!digits())
                return false;
        }
        return true;
    }

    static bool hex(char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    // One UTF-8 sequence starting with a byte of 0x80 or more: shortest form, no surrogates,
    // nothing past U+10FFFF.
    bool utf8()
    {
        const uchar lead = uchar(m_p[m_i]);
        int more = 0;
        uint lowest = 0;
        uint code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1, lowest = 0x80, code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2, lowest = 0x800, code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3, lowest = 0x10000, code = lead & 0x07;
        } else {
            return false;
        }
        if (m_n - m_i <= more)
            return false;
        for (int k = 1; k <= more; ++k) {
            const uchar next = uchar(m_p[m_i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        m_i += more + 1;
        return true;
    }

    bool string()
    {
        if (!take('"'))
            return false;
        while (m_i < m_n) {
            const uchar c = uchar(m_p[m_i]);
            if (c == '"') {
                ++m_i;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (m_n - m_i < 2)
                    return false;
                const char e = m_p[m_i + 1];
                if (e == 'u') {
                    if (m_n - m_i < 6 || !hex(m_p[m_i + 2]) || !hex(m_p[m_i + 3]) || !hex(m_p[m_i + 4])
                        || !hex(m_p[m_i + 5]))
                        return false;
                    m_i += 6;
                } else if (std::strchr("\"\\/bfnrt", e) && e != '\0') {
                    m_i += 2;
                } else {
                    return false;
                }
            } else if (c >= 0x80) {
                if (!utf8())
                    return false;
            } else {
                ++m_i;
            }
        }
        return false;
    }

    static QString decodeString(QByteArrayView quoted)
    {
        if (!quoted.contains('\\'))
            return QString::fromUtf8(quoted.sliced(1, quoted.size() - 2));
        const QJsonDocument doc = QJsonDocument::fromJson("[" + quoted.toByteArray() + "]");
        return doc.array().at(0).toString();
    }

    const char *m_p;
    qsizetype m_n;
    qsizetype m_i = 0;
};

// The JSON value of a value text, or undefined.
QJsonValue jsonValue(const QByteArray &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]");
    if (!doc.isArray() || doc.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return doc.array().at(0);
}

// "command" of a status-line value text, when it is an object with a text command.
std::optional<QString> commandOf(const QByteArray &statusLine)
{
    const QJsonValue command = jsonValue(statusLine).toObject().value(QLatin1String("command"));
    if (!command.isString())
        return std::nullopt;
    return command.toString();
}

QByteArray jsonString(const QString &text)
{
    QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.sliced(1, array.size() - 2);
}

// ---- files -------------------------------------------------------------------------------

struct FileRead {
    std::optional<QByteArray> bytes; // none: no file
};

// A regular file read whole (never waiting on a FIFO), at most `cap` bytes; none when missing.
std::expected<FileRead, QString> readCapped(const QString &path, qsizetype cap)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return FileRead{};
        return std::unexpected(errnoText(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return std::unexpected(errnoText(error));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::unexpected(QStringLiteral("it isn't a regular file"));
    }
    if (st.st_size > cap) {
        ::close(fd);
        return std::unexpected(QStringLiteral("it is larger than %1 MB").arg(cap >> 20));
    }
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return std::unexpected(errnoText(error));
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
        if (bytes.size() > cap) {
            ::close(fd);
            return std::unexpected(QStringLiteral("it is larger than %1 MB").arg(cap >> 20));
        }
    }
    ::close(fd);
    return FileRead{std::move(bytes)};
}

QString leftAlone(const QString &why)
{
    return QStringLiteral("Claude Code's settings.json %1, so Mivel left it as it is.").arg(why);
}

// Where settings.json is written: the file itself, or the file a link at its place points to.
std::expected<QString, QString> settingsTarget(const QString &folder)
{
    const QString path = folder + QLatin1Char('/') + QLatin1String(ClaudeLimits::settingsName);
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.canonicalFilePath();
    if (target.isEmpty())
        return std::unexpected(leftAlone(QStringLiteral("is a link to %1, which doesn't exist").arg(info.symLinkTarget())));
    return target;
}

// What settings.json holds now, as an object text (a missing or blank file is an empty object).
struct Settings {
    QString target;
    std::optional<QByteArray> bytes; // as read; none when there was no file
    ClaudeLimits::ObjectText object;
};

std::expected<Settings, QString> readSettings(const QString &folder)
{
    auto target = settingsTarget(folder);
    if (!target)
        return std::unexpected(target.error());
    auto read = readCapped(*target, ClaudeLimits::maxSettingsBytes);
    if (!read)
        return std::unexpected(QStringLiteral("Couldn't read Claude Code's settings.json: %1.").arg(read.error()));
    QByteArray text = read->bytes.value_or(QByteArray());
    if (text.trimmed().isEmpty())
        text = "{}\n"; // nothing of the user's to keep
    auto object = ClaudeLimits::ObjectText::scan(text);
    if (!object)
        return std::unexpected(leftAlone(QStringLiteral("isn't a JSON object")));
    return Settings{*target, read->bytes, *object};
}

enum class Written { Done, Changed };

// Writes the new settings text over the file read, unless the file changed since it was read
// (Claude Code or the user saved it meanwhile): then nothing is written.
std::expected<Written, QString> writeSettings(const Settings &settings, const QByteArray &text)
{
    bool changed = false;
    const BeforeReplace unchanged = [&]() -> std::expected<void, QString> {
        auto now = readCapped(settings.target, ClaudeLimits::maxSettingsBytes);
        if (!now || now->bytes != settings.bytes) {
            changed = true;
            return std::unexpected(QStringLiteral("it changed meanwhile"));
        }
        return {};
    };
    auto written = writeFileAtomically(settings.target, text, FileMode::AsCreated, unchanged);
    if (changed)
        return Written::Changed;
    if (!written)
        return std::unexpected(written.error());
    return Written::Done;
}

QString keptChanging()
{
    return leftAlone(QStringLiteral("kept changing while Mivel was writing it")) + QStringLiteral(" Try again.");
}

QString inFolder(const QString &folder, const char *name)
{
    return folder + QLatin1Char('/') + QLatin1String(name);
}

// The user's own status line kept at install: its value text, when it is one JSON value.
std::optional<QByteArray> savedPrevious(const QString &folder)
{
    auto read = readCapped(inFolder(folder, ClaudeLimits::previousName), ClaudeLimits::maxSettingsBytes);
    if (!read || !read->bytes)
        return std::nullopt;
    const QByteArray text = read->bytes->trimmed();
    if (!ClaudeLimits::ObjectText::isValue(text))
        return std::nullopt;
    return text;
}

void deleteOurFiles(const QString &folder)
{
    for (const char *name : {ClaudeLimits::scriptName, ClaudeLimits::limitsName, ClaudeLimits::previousName})
        QFile::remove(inFolder(folder, name)); // a file that stays is harmless: nothing names it
}

bool namesScript(const QString &command)
{
    return command.contains(QLatin1String(ClaudeLimits::scriptName));
}

// The figures of a limits file before the moment of reading is applied.
struct RawFigures {
    std::optional<ClaudeLimits::Limit> session;
    std::optional<ClaudeLimits::Limit> week;
};

std::optional<ClaudeLimits::Limit> rawLimit(const QJsonObject &rateLimits, const QString &key)
{
    const QJsonValue window = rateLimits.value(key);
    if (!window.isObject())
        return std::nullopt;
    const QJsonValue usedValue = window.toObject().value(QLatin1String("used_percentage"));
    const QJsonValue resetsValue = window.toObject().value(QLatin1String("resets_at"));
    if (!usedValue.isDouble() || !resetsValue.isDouble())
        return std::nullopt;
    double seconds = resetsValue.toDouble();
    if (seconds > 1e10)
        seconds /= 1000; // milliseconds
    if (!std::isfinite(seconds) || seconds <= 0 || seconds > latestReset)
        return std::nullopt;
    double used = usedValue.toDouble();
    if (std::isnan(used))
        used = 0;
    return ClaudeLimits::Limit{std::clamp(used, 0.0, 100.0),
                               QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000), Qt::UTC)};
}

std::optional<RawFigures> rawFigures(QByteArrayView bytes)
{
    if (bytes.size() > ClaudeLimits::maxLimitsBytes)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes.toByteArray());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonValue rateLimits = doc.object().value(QLatin1String("rate_limits"));
    if (!rateLimits.isObject())
        return std::nullopt;
    return RawFigures{rawLimit(rateLimits.toObject(), QStringLiteral("five_hour")),
                      rawLimit(rateLimits.toObject(), QStringLiteral("seven_day"))};
}

std::optional<ClaudeLimits::Limit> current(const std::optional<ClaudeLimits::Limit> &limit, const QDateTime &now)
{
    if (!limit || limit->resets <= now)
        return std::nullopt; // the window has reset since: the figure no longer holds
    return limit;
}

std::optional<ClaudeLimits::Snapshot> snapshot(const RawFigures &raw, const QDateTime &at, const QDateTime &now)
{
    ClaudeLimits::Snapshot result{current(raw.session, now), current(raw.week, now), at};
    if (!result.session && !result.week)
        return std::nullopt;
    return result;
}

// The figures of the last limits file read, by its identity: the work area reads on every draw,
// and the file changes only when Claude Code redraws its status line (each time a new file).
struct ReadCache {
    QMutex lock;
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    struct timespec modified {};
    std::optional<RawFigures> figures;
};

ReadCache &readCache()
{
    static ReadCache cache;
    return cache;
}

} // namespace

// ---- ObjectText ----------------------------------------------------------------------------

std::optional<ClaudeLimits::ObjectText> ClaudeLimits::ObjectText::scan(const QByteArray &text)
{
    Scanner scanner(text);
    scanner.skipByteOrderMark();
    scanner.whitespace();
    ObjectText result;
    result.m_open = scanner.at();
    if (!scanner.object(1, &result.m_members))
        return std::nullopt;
    result.m_close = scanner.at() - 1;
    scanner.whitespace();
    if (!scanner.atEnd())
        return std::nullopt;
    result.m_text = text;
    return result;
}

bool ClaudeLimits::ObjectText::isValue(QByteArrayView text)
{
    Scanner scanner(text);
    scanner.whitespace();
    if (!scanner.value(1))
        return false;
    scanner.whitespace();
    return scanner.atEnd();
}

std::optional<QByteArray> ClaudeLimits::ObjectText::value(const QString &key) const
{
    for (auto it = m_members.crbegin(); it != m_members.crend(); ++it) {
        if (it->key == key)
            return m_text.sliced(it->valueStart, it->valueEnd - it->valueStart);
    }
    return std::nullopt;
}

QByteArray ClaudeLimits::ObjectText::memberIndent() const
{
    if (m_members.isEmpty())
        return "  ";
    const QByteArray gap = m_text.sliced(m_open + 1, m_members.first().keyStart - m_open - 1);
    const qsizetype newline = gap.lastIndexOf('\n');
    return newline < 0 ? QByteArray() : gap.sliced(newline + 1);
}

QByteArray ClaudeLimits::ObjectText::with(const QString &key, const QByteArray &valueText) const
{
    for (auto it = m_members.crbegin(); it != m_members.crend(); ++it) {
        if (it->key == key) {
            QByteArray out = m_text;
            out.replace(it->valueStart, it->valueEnd - it->valueStart, valueText);
            return out;
        }
    }
    const QByteArray name = jsonString(key);
    QByteArray out = m_text;
    if (m_members.isEmpty()) {
        out.replace(m_open + 1, m_close - m_open - 1, "\n" + memberIndent() + name + ": " + valueText + "\n");
        return out;
    }
    // The new member follows the last one, spaced as the first one is.
    const Member &first = m_members.first();
    const QByteArray before = m_text.sliced(m_open + 1, first.keyStart - m_open - 1);
    qsizetype keyEnd = first.keyStart + 1;
    while (m_text[keyEnd] != '"')
        keyEnd += m_text[keyEnd] == '\\' ? 2 : 1;
    const QByteArray colon = m_text.sliced(keyEnd + 1, first.valueStart - keyEnd - 1);
    out.insert(m_members.last().valueEnd, "," + before + name + colon + valueText);
    return out;
}

QByteArray ClaudeLimits::ObjectText::without(const QString &key) const
{
    QByteArray text = m_text;
    for (;;) {
        const auto object = scan(text);
        if (!object)
            return text; // cannot happen: every step leaves a JSON object
        const QList<Member> &members = object->m_members;
        qsizetype index = -1;
        for (qsizetype i = 0; i < members.size(); ++i) {
            if (members[i].key == key) {
                index = i;
                break;
            }
        }
        if (index < 0)
            return text;
        if (index + 1 < members.size()) // with the comma after it; the next member takes its place
            text.remove(members[index].keyStart, members[index + 1].keyStart - members[index].keyStart);
        else if (index > 0) // the last one: with the comma before it
            text.remove(members[index - 1].valueEnd, members[index].valueEnd - members[index - 1].valueEnd);
        else // the only one
            text.remove(object->m_open + 1, object->m_close - object->m_open - 1);
    }
}

// ---- ClaudeLimits ------------------------------------------------------------------------

QString ClaudeLimits::folder()
{
    static const QString home = QDir::homePath() + QLatin1String("/.claude");
    return home;
}

QString ClaudeLimits::shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString ClaudeLimits::command(const QString &folder)
{
    const QString path = inFolder(folder, scriptName);
    for (const QChar c : path) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                           || QStringView(u"/._-+,:@%").contains(c);
        if (!plain)
            return shellQuoted(path);
    }
    return path;
}

QString ClaudeLimits::script(const QString &folder, const std::optional<QString> &previous)
{
    const QString limits = inFolder(folder, limitsName);
    QStringList lines{
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("# Written by Mivel. Keeps Claude Code's own limits (the 5-hour and weekly windows) where "
                       "Mivel can read them,"),
        QStringLiteral("# then shows your status line as before. Mivel › Work › On this computer turns it off again."),
        QStringLiteral("input=$(cat)"),
        // Each run writes its own temporary file (two sessions may redraw at once), readable by
        // the user only, and moves it over the limits file whole.
        QStringLiteral("tmp=") + shellQuoted(limits + QStringLiteral(".tmp.")) + QStringLiteral("\"$$\""),
        QStringLiteral("(umask 077 && printf '%s' \"$input\" > \"$tmp\" && mv -f \"$tmp\" ") + shellQuoted(limits)
            + QStringLiteral(") || rm -f \"$tmp\""),
    };
    // A command that names this script would run it again, without end.
    if (previous && !previous->trimmed().isEmpty() && !namesScript(*previous))
        lines << QStringLiteral("printf '%s' \"$input\" | sh -c ") + shellQuoted(*previous);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QByteArray ClaudeLimits::statusLineText(const QString &command, const std::optional<QByteArray> &padding,
                                        const QByteArray &indent)
{
    QList<QByteArray> members{"\"type\": \"command\"", "\"command\": " + jsonString(command)};
    if (padding)
        members << "\"padding\": " + *padding;
    if (indent.isEmpty())
        return "{" + members.join(", ") + "}";
    const QByteArray inner = indent + indent;
    return "{\n" + inner + members.join(",\n" + inner) + "\n" + indent + "}";
}

std::optional<ClaudeLimits::Limit> ClaudeLimits::limit(const QJsonObject &rateLimits, const QString &key,
                                                       const QDateTime &now)
{
    return current(rawLimit(rateLimits, key), now);
}

std::optional<ClaudeLimits::Snapshot> ClaudeLimits::parse(QByteArrayView bytes, const QDateTime &at,
                                                          const QDateTime &now)
{
    const auto raw = rawFigures(bytes);
    if (!raw)
        return std::nullopt;
    return snapshot(*raw, at, now);
}

std::optional<ClaudeLimits::Snapshot> ClaudeLimits::read(const QDateTime &now)
{
    return read(folder(), now);
}

std::optional<ClaudeLimits::Snapshot> ClaudeLimits::read(const QString &folder, const QDateTime &now)
{
    const QString path = inFolder(folder, limitsName);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxLimitsBytes) {
        ::close(fd);
        return std::nullopt;
    }
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000,
                                                        Qt::UTC);
    ReadCache &cache = readCache();
    {
        QMutexLocker locker(&cache.lock);
        if (cache.path == path && cache.device == st.st_dev && cache.inode == st.st_ino && cache.size == st.st_size
            && cache.modified.tv_sec == st.st_mtim.tv_sec && cache.modified.tv_nsec == st.st_mtim.tv_nsec) {
            const auto figures = cache.figures;
            locker.unlock();
            ::close(fd);
            return figures ? snapshot(*figures, at, now) : std::nullopt;
        }
    }
    QByteArray bytes;
    char buffer[65536];
    bool failed = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
        if (bytes.size() > maxLimitsBytes) {
            failed = true;
            break;
        }
    }
    ::close(fd);
    if (failed)
        return std::nullopt;
    const auto figures = rawFigures(bytes);
    {
        QMutexLocker locker(&cache.lock);
        cache.path = path;
        cache.device = st.st_dev;
        cache.inode = st.st_ino;
        cache.size = st.st_size;
        cache.modified = st.st_mtim;
        cache.figures = figures;
    }
    return figures ? snapshot(*figures, at, now) : std::nullopt;
}

bool ClaudeLimits::isInstalled()
{
    return isInstalled(folder());
}

bool ClaudeLimits::isInstalled(const QString &folder)
{
    const auto settings = readSettings(folder);
    if (!settings)
        return false;
    const auto statusLine = settings->object.value(QStringLiteral("statusLine"));
    if (!statusLine)
        return false;
    const auto command = commandOf(*statusLine);
    return command && namesScript(*command);
}

std::expected<void, QString> ClaudeLimits::install()
{
    return install(folder());
}

std::expected<void, QString> ClaudeLimits::install(const QString &folder)
{
    const QString previousPath = inFolder(folder, previousName);
    for (int attempt = 0; attempt < writeAttempts; ++attempt) {
        auto settings = readSettings(folder);
        if (!settings)
            return std::unexpected(settings.error());
        const auto old = settings->object.value(QStringLiteral("statusLine"));
        std::optional<QString> previousCommand;
        std::optional<QByteArray> padding;
        if (old) {
            if (const auto oldObject = ObjectText::scan(*old))
                padding = oldObject->value(QStringLiteral("padding"));
            const auto oldCommand = commandOf(*old);
            if (oldCommand && namesScript(*oldCommand)) {
                // Installed already: the user's own status line is the one kept the first time.
                if (const auto kept = savedPrevious(folder))
                    previousCommand = commandOf(*kept);
            } else {
                // The user's status line, whatever it holds, exactly as it stands in the file.
                if (auto written = writeFileAtomically(previousPath, *old + "\n", FileMode::OwnerOnly); !written)
                    return std::unexpected(written.error());
                previousCommand = oldCommand;
            }
        } else if (QFileInfo::exists(previousPath) || QFileInfo(previousPath).isSymLink()) {
            // Left from an earlier install: the user has no status line of their own now, and
            // taking it off again must not bring that old one back.
            if (!QFile::remove(previousPath))
                return std::unexpected(QStringLiteral("Couldn't remove the old %1 in %2.").arg(QLatin1String(previousName), folder));
        }
        if (!QDir().mkpath(folder))
            return std::unexpected(QStringLiteral("Couldn't make the folder %1.").arg(folder));
        if (auto written = writeFileAtomically(inFolder(folder, scriptName), script(folder, previousCommand).toUtf8(),
                                               FileMode::OwnProgram);
            !written)
            return std::unexpected(written.error());
        const QByteArray text = settings->object.with(
            QStringLiteral("statusLine"), statusLineText(command(folder), padding, settings->object.memberIndent()));
        auto written = writeSettings(*settings, text);
        if (!written)
            return std::unexpected(written.error());
        if (*written == Written::Done)
            return {};
    }
    return std::unexpected(keptChanging());
}

std::expected<void, QString> ClaudeLimits::remove()
{
    return remove(folder());
}

std::expected<void, QString> ClaudeLimits::remove(const QString &folder)
{
    for (int attempt = 0; attempt < writeAttempts; ++attempt) {
        auto settings = readSettings(folder);
        if (!settings)
            return std::unexpected(settings.error());
        const auto statusLine = settings->object.value(QStringLiteral("statusLine"));
        const auto present = statusLine ? commandOf(*statusLine) : std::nullopt;
        if (!present || *present != command(folder)) {
            if (present && namesScript(*present))
                return std::unexpected(QStringLiteral("Claude Code's status line has changed since Mivel set it, so "
                                                      "Mivel left it as it is."));
            // The status line isn't the script (the user set their own since): it stays.
            deleteOurFiles(folder);
            return {};
        }
        const auto previous = savedPrevious(folder);
        const QByteArray text = previous ? settings->object.with(QStringLiteral("statusLine"), *previous)
                                         : settings->object.without(QStringLiteral("statusLine"));
        auto written = writeSettings(*settings, text);
        if (!written)
            return std::unexpected(written.error());
        if (*written == Written::Done) {
            deleteOurFiles(folder);
            return {};
        }
    }
    return std::unexpected(keptChanging());
}

} // namespace mivel
