#include "mcp/aiconnections.h"

#include "agent/engines/claudecodeengine.h"
#include "app/settingsstore.h"
#include "mcp/bridge.h"
#include "mcp/jsonsplice.h"
#include "mcp/toolsocket.h"

#include <QCoro/QCoroProcess>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivel {
namespace {

constexpr int kMaxLinks = 40;
// A new settings file may come to hold API keys: only its owner reads it.
constexpr mode_t kNewFileMode = 0600;
// How long a program killed at its limit gets to end.
constexpr std::chrono::milliseconds kKilledLimit{1000};

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The file a path names once every symbolic link on the way is followed (it may not exist).
QString followLinks(const QString &path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int i = 0; i < kMaxLinks; ++i) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        current = info.symLinkTarget();
    }
    return current;
}

QByteArray prettyJson(const QJsonObject &object)
{
    // QJsonObject keeps its keys sorted; Qt never escapes "/".
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// Replaces `path` with `bytes` whole: a temporary file beside it, given the old file's
// permissions before it takes the old one's place, so the contents are never readable by more
// than before, not even for a moment.
// What a file held when it was read: its bytes, or nothing when it wasn't there.
using Found = std::optional<QByteArray>;

// The file as it is now; `unreadable` gets why when it is there but can't be read.
Found currentBytes(const QString &path, QString *unreadable)
{
    unreadable->clear();
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *unreadable = file.errorString();
        return std::nullopt;
    }
    return file.readAll();
}

// The message replaceFile gives when the file changed after `basedOn` was read.
constexpr auto kChangedMeanwhile = "changed meanwhile";

std::expected<void, QString> replaceFile(const QString &path, const QByteArray &bytes, const Found &basedOn)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    const mode_t mode = ::stat(target.constData(), &old) == 0 ? (old.st_mode & 07777) : kNewFileMode;
    const QFileInfo info(path);
    QByteArray temporary = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                             + QStringLiteral(".mivel-XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(QStringLiteral("Couldn't write %1: %2").arg(path, errnoText(errno)));
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        return std::unexpected(QStringLiteral("Couldn't write %1: %2").arg(path, errnoText(error)));
    };
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? errno : EIO);
        done += n;
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return std::unexpected(QStringLiteral("Couldn't write %1: %2").arg(path, errnoText(error)));
    }
    // The other app may have written its file since it was read: then nothing is replaced, and
    // the change is made again on what it wrote.
    QString unreadable;
    if (currentBytes(path, &unreadable) != basedOn || !unreadable.isEmpty()) {
        ::unlink(temporary.constData());
        return std::unexpected(QLatin1String(kChangedMeanwhile));
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return std::unexpected(QStringLiteral("Couldn't write %1: %2").arg(path, errnoText(error)));
    }
    return {};
}

// Copies `from` to `to`, which must not exist yet; false when it couldn't (something is there
// already, or the copy failed). The copy gets the original's permissions.
bool copyOnce(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    struct stat old {};
    const mode_t mode = ::fstat(source.handle(), &old) == 0 ? (old.st_mode & 0777) : kNewFileMode;
    const QByteArray target = QFile::encodeName(to);
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::fchmod(fd, mode); // the umask may have narrowed it; never widens past the original
    ::close(fd);
    if (done < bytes.size()) {
        ::unlink(target.constData()); // half a copy is no backup
        return false;
    }
    return true;
}

// A copy of `from` before each change: the first at `to` (the file as it was before Mivel ever
// touched it, never replaced), later ones beside it with the time of the change,
// "<to>.<yyyyMMdd-HHmmss>[-n]", so no earlier state is ever written over. Failures only cost the
// copy.
void keepBackup(const QString &from, const QString &to)
{
    if (!QFileInfo::exists(to) && !QFileInfo(to).isSymLink()) {
        if (copyOnce(from, to))
            return;
    }
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 0; n < 100; ++n) {
        const QString name = to + QLatin1Char('.') + stamp + (n == 0 ? QString() : QStringLiteral("-%1").arg(n));
        if (QFileInfo::exists(name) || QFileInfo(name).isSymLink())
            continue;
        if (copyOnce(from, name))
            return;
    }
}

bool hasServer(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return false;
    const QJsonValue servers = document.object().value(QLatin1String("mcpServers"));
    return servers.isObject() && servers.toObject().contains(QLatin1String(AIConnections::kServerName));
}

bool desktopEntryExists(const QStringList &folders, const char *fileName)
{
    for (const QString &folder : folders)
        if (QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(fileName)))
            return true;
    return false;
}

} // namespace

AIConnections::AIConnections(SettingsStore &settings, Places places, ClaudeFinder finder, ProgramRunner runner)
    : m_settings(settings)
    , m_places(std::move(places))
    , m_finder(finder ? std::move(finder) : ClaudeFinder([] { return locateClaude(); }))
    , m_runner(runner ? std::move(runner) : ProgramRunner(&AIConnections::runProgram))
{
}

AIConnections::Places AIConnections::defaultPlaces()
{
    return {QDir::homePath(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
            QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)};
}

QList<AIConnections::App> AIConnections::apps()
{
    return {App::ClaudeDesktop, App::ClaudeCode, App::Cursor};
}

QString AIConnections::rawValue(App app)
{
    switch (app) {
    case App::ClaudeDesktop:
        return QStringLiteral("claudeDesktop");
    case App::ClaudeCode:
        return QStringLiteral("claudeCode");
    case App::Cursor:
        return QStringLiteral("cursor");
    }
    return {};
}

QString AIConnections::shownName(App app)
{
    switch (app) {
    case App::ClaudeDesktop:
        return QStringLiteral("Claude Desktop");
    case App::ClaudeCode:
        return QStringLiteral("Claude Code");
    case App::Cursor:
        return QStringLiteral("Cursor");
    }
    return {};
}

std::optional<QString> AIConnections::configPath(App app) const
{
    switch (app) {
    case App::ClaudeDesktop:
        return m_places.configHome + QStringLiteral("/Claude/claude_desktop_config.json");
    case App::Cursor:
        return m_places.home + QStringLiteral("/.cursor/mcp.json");
    case App::ClaudeCode:
        break;
    }
    return std::nullopt;
}

QString AIConnections::serversPath(App app) const
{
    if (const auto path = configPath(app))
        return *path;
    return m_places.home + QStringLiteral("/.claude.json");
}

QCoro::Task<bool> AIConnections::isInstalled(App app) const
{
    switch (app) {
    case App::ClaudeDesktop:
        co_return desktopEntryExists(m_places.applicationFolders, "claude-desktop.desktop")
            || QFileInfo(m_places.configHome + QStringLiteral("/Claude")).isDir();
    case App::Cursor:
        co_return desktopEntryExists(m_places.applicationFolders, "cursor.desktop")
            || QFileInfo(m_places.home + QStringLiteral("/.cursor")).isDir();
    case App::ClaudeCode: {
        const std::optional<QString> claude = co_await m_finder();
        co_return claude.has_value();
    }
    }
    co_return false;
}

bool AIConnections::isConnected(App app) const
{
    return hasServer(serversPath(app));
}

QJsonObject AIConnections::serverEntry(const QString &program)
{
    return QJsonObject{{QStringLiteral("command"), program},
                       {QStringLiteral("args"), QJsonArray{QStringLiteral("--mcp")}}};
}

QString AIConnections::setupSnippet(const QString &program)
{
    const QJsonObject snippet{
        {QStringLiteral("mcpServers"), QJsonObject{{QLatin1String(kServerName), serverEntry(program)}}}};
    return QString::fromUtf8(prettyJson(snippet));
}

QString AIConnections::programPath()
{
    const QString own = appExecutable();
    return own.isEmpty() ? QStringLiteral("mivel") : own;
}

QCoro::Task<AIConnections::ProgramResult> AIConnections::runProgram(QString program, QStringList arguments,
                                                                    std::chrono::milliseconds limit)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!co_await qCoro(process).waitForStarted(limit))
        co_return ProgramResult{-1, process.errorString()};
    if (!co_await qCoro(process).waitForFinished(limit)) {
        process.kill();
        // Awaited, not waited for: the main thread goes on while the killed program ends.
        (void)co_await qCoro(process).waitForFinished(kKilledLimit);
        co_return ProgramResult{-1, QString::fromLocal8Bit(process.readAll())};
    }
    const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    co_return ProgramResult{status, QString::fromLocal8Bit(process.readAll())};
}

QCoro::Task<std::expected<void, QString>> AIConnections::set(App app, bool on)
{
    if (app == App::ClaudeCode)
        co_return co_await setClaudeCode(on);
    auto done = setConfigFile(app, on);
    if (done && on)
        m_settings.setValue(QLatin1String(kSharingSetting), true);
    co_return done;
}

QCoro::Task<std::expected<void, QString>> AIConnections::setClaudeCode(bool on)
{
    const std::optional<QString> claude = co_await m_finder();
    if (!claude)
        co_return std::unexpected(QStringLiteral("Claude Code isn't installed."));
    const QString server = QLatin1String(kServerName);
    // (The argument lists are named: g++ 12 can't keep a braced list across a co_await.)
    const QStringList remove{QStringLiteral("mcp"), QStringLiteral("remove"), QStringLiteral("--scope"),
                             QStringLiteral("user"), server};
    const QStringList add{QStringLiteral("mcp"), QStringLiteral("add"), QStringLiteral("--scope"), QStringLiteral("user"),
                          server, QStringLiteral("--"), programPath(), QStringLiteral("--mcp")};
    // Removing first makes a second connect leave one entry; an absent entry is fine.
    (void)co_await m_runner(*claude, remove, kClaudeLimit);
    if (!on)
        co_return std::expected<void, QString>{};
    const ProgramResult added = co_await m_runner(*claude, add, kClaudeLimit);
    if (added.exitStatus != 0) {
        const QString printed = added.output.trimmed();
        co_return std::unexpected(printed.isEmpty() ? QStringLiteral("Claude Code couldn't add Mivel.") : printed);
    }
    m_settings.setValue(QLatin1String(kSharingSetting), true);
    co_return std::expected<void, QString>{};
}

std::expected<void, QString> AIConnections::setConfigFile(App app, bool on)
{
    // A file the app writes while Mivel edits it is read again, so its change isn't lost.
    for (int attempt = 0; attempt < kEditAttempts; ++attempt) {
        auto edited = editConfigFile(app, on);
        if (edited || edited.error() != QLatin1String(kChangedMeanwhile))
            return edited;
    }
    return std::unexpected(QStringLiteral("%1 kept changing its settings file, so Mivel left it alone: %2. Try again "
                                          "once %1 is quit.")
                               .arg(shownName(app), *configPath(app)));
}

std::expected<void, QString> AIConnections::editConfigFile(App app, bool on)
{
    const QString path = *configPath(app);
    const QString file = followLinks(path);
    QString unreadable;
    const Found found = currentBytes(file, &unreadable);
    if (!unreadable.isEmpty())
        // Writing a fresh file over one that couldn't be read would lose it.
        return std::unexpected(QStringLiteral("Mivel couldn't read %1's settings file, so it left it alone: %2 (%3)")
                                   .arg(shownName(app), path, unreadable));
    if (found) {
        const QByteArray &bytes = *found;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError)
            return std::unexpected(QStringLiteral("%1's settings file isn't valid JSON (%2 at character %3), so Mivel "
                                                  "left it alone: %4")
                                       .arg(shownName(app), error.errorString())
                                       .arg(error.offset)
                                       .arg(path));
        if (!document.isObject())
            return std::unexpected(QStringLiteral("%1's settings file isn't valid JSON, so Mivel left it alone: %2")
                                       .arg(shownName(app), path));
        // Only Mivel's own entry changes: the rest of the file keeps every byte (large
        // numbers, key order, layout), which a parse-and-rewrite would not.
        const QByteArray entry = QJsonDocument(serverEntry()).toJson(QJsonDocument::Compact);
        const std::optional<QByteArray> changed = jsonsplice::setMember(
            bytes, "mcpServers", kServerName, on ? std::optional<QByteArray>(entry) : std::nullopt);
        if (!changed)
            return std::unexpected(QStringLiteral("%1's settings file isn't valid JSON, so Mivel left it alone: %2")
                                       .arg(shownName(app), path));
        if (*changed == bytes)
            return {}; // nothing to change: no write, no backup
        if (onFileRead)
            onFileRead();
        keepBackup(file, path + QLatin1Char('.') + QLatin1String(kBackupExtension));
        return replaceFile(file, *changed, found);
    }
    QJsonObject config;
    QJsonObject servers;
    if (on)
        servers.insert(QLatin1String(kServerName), serverEntry());
    config.insert(QStringLiteral("mcpServers"), servers);

    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder))
        return std::unexpected(QStringLiteral("Couldn't create the folder %1.").arg(folder));
    if (onFileRead)
        onFileRead();
    return replaceFile(file, prettyJson(config), found);
}

} // namespace mivel
