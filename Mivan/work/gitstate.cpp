#include "work/gitstate.h"

#include "app/graphemes.h"
#include "monitor/devserverrows.h"
#include "monitor/programrunner.h"

#include <QDir>
#include <QFileInfo>

namespace mivel::work {
namespace {

// git's own switches for a repository that isn't trusted, and the environment beside them.
const QStringList kEnvironment{QStringLiteral("GIT_TERMINAL_PROMPT=0"), QStringLiteral("GIT_OPTIONAL_LOCKS=0"),
                               QStringLiteral("GIT_PAGER=cat"), QStringLiteral("PAGER=cat"),
                               QStringLiteral("GIT_ASKPASS="), QStringLiteral("SSH_ASKPASS=")};

std::optional<QByteArray> runGit(const QString &git, const QString &root, const QStringList &command,
                                 std::chrono::milliseconds timeout)
{
    const ProgramRun run = runProgram(git, safeGitArguments(root) + command, double(timeout.count()) / 1000.0, kEnvironment);
    if (!run.started || run.timedOut || !run.exitCode)
        return std::nullopt;
    if (*run.exitCode != 0)
        return std::nullopt;
    return run.output;
}

} // namespace

std::optional<QString> gitRoot(const QString &folder)
{
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return std::nullopt;
    QString current = QDir::cleanPath(folder);
    for (int depth = 0; depth < 256; ++depth) {
        if (QFileInfo::exists(current + QStringLiteral("/.git")))
            return current;
        if (current == QLatin1String("/"))
            return std::nullopt;
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            return std::nullopt;
        current = parent;
    }
    return std::nullopt;
}

QStringList safeGitArguments(const QString &root)
{
    return {QStringLiteral("--no-pager"),
            QStringLiteral("--no-optional-locks"),
            QStringLiteral("-C"),
            root,
            QStringLiteral("-c"),
            QStringLiteral("core.fsmonitor=false"),
            QStringLiteral("-c"),
            QStringLiteral("core.hooksPath=/dev/null"),
            QStringLiteral("-c"),
            QStringLiteral("core.untrackedCache=false"),
            QStringLiteral("-c"),
            QStringLiteral("color.ui=false"),
            QStringLiteral("-c"),
            QStringLiteral("log.showSignature=false"),
            QStringLiteral("-c"),
            QStringLiteral("core.quotePath=false")};
}

bool isProgramKey(const QString &key)
{
    const QString k = key.toLower();
    const auto in = [&k](const char *section) { return k.startsWith(QLatin1String(section)); };
    const auto ends = [&k](const char *name) { return k.endsWith(QLatin1String(name)); };
    if (in("filter.") || in("include.") || in("includeif.") || in("pager.") || in("credential.") || in("gpg."))
        return true;
    if (in("diff.") && (ends(".textconv") || ends(".command") || k == QLatin1String("diff.external")))
        return true;
    if (in("merge.") && ends(".driver"))
        return true;
    if (in("remote.") && (ends(".uploadpack") || ends(".receivepack") || ends(".proxy")))
        return true;
    static const QStringList keys{QStringLiteral("core.pager"),      QStringLiteral("core.sshcommand"),
                                  QStringLiteral("core.askpass"),    QStringLiteral("core.editor"),
                                  QStringLiteral("core.gitproxy"),   QStringLiteral("core.fsmonitor"),
                                  QStringLiteral("core.hookspath"),  QStringLiteral("sequence.editor"),
                                  QStringLiteral("uploadpack.packobjectshook"), QStringLiteral("core.alternaterefscommand"),
                                  QStringLiteral("status.showuntrackedfiles.command")};
    return keys.contains(k);
}

bool namesProgram(const QByteArray &configList)
{
    // Records "<scope>\0<key>\n<value>\0" (a key without a value has no "\n" part).
    const QList<QByteArray> fields = configList.split('\0');
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        const QByteArray &scope = fields[i];
        if (scope != "local" && scope != "worktree")
            continue;
        const QByteArray &entry = fields[i + 1];
        const qsizetype newline = entry.indexOf('\n');
        const QByteArray key = newline < 0 ? entry : entry.left(newline);
        if (key == "core.fsmonitor") {
            // Overridden on every run; only a program's name is a warning sign.
            const QByteArray value = newline < 0 ? QByteArray() : entry.mid(newline + 1).trimmed().toLower();
            if (value.isEmpty() || value == "false" || value == "true" || value == "0" || value == "1" || value == "no" ||
                value == "yes" || value == "off" || value == "on")
                continue;
            return true;
        }
        if (key == "core.hookspath")
            continue; // overridden on every run
        if (isProgramKey(QString::fromUtf8(key)))
            return true;
    }
    return false;
}

int countChanged(const QByteArray &porcelain)
{
    int count = 0;
    const QList<QByteArray> records = porcelain.split('\0');
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QByteArray &record = records[i];
        if (record.size() < 4 || record[2] != ' ')
            continue;
        ++count;
        // A rename or copy is followed by the path it came from.
        if (record[0] == 'R' || record[0] == 'C' || record[1] == 'R' || record[1] == 'C')
            ++i;
    }
    return count;
}

std::optional<Commit> parseLastCommit(const QByteArray &output)
{
    const qsizetype nul = output.indexOf('\0');
    if (nul <= 0)
        return std::nullopt;
    bool ok = false;
    const qint64 seconds = output.left(nul).trimmed().toLongLong(&ok);
    if (!ok || seconds < 0 || seconds > 253402300799LL)
        return std::nullopt;
    QByteArray subject = output.mid(nul + 1);
    const qsizetype end = subject.indexOf('\n');
    if (end >= 0)
        subject.truncate(end);
    Commit commit;
    commit.at = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    // The tiles and the requests quote a line, not a message: its first 80 characters.
    commit.subject = firstGraphemes(plainName(QString::fromUtf8(subject).trimmed()), 80);
    return commit;
}

std::optional<GitState> readGitState(const QString &root, const QString &git, std::chrono::milliseconds timeout)
{
    if (!QFileInfo(git).isExecutable() || !QFileInfo(root).isDir())
        return std::nullopt;
    const std::optional<QByteArray> config = runGit(git, root, {QStringLiteral("config"), QStringLiteral("--list"), QStringLiteral("-z"),
                                                                QStringLiteral("--show-scope")},
                                                    timeout);
    if (!config || namesProgram(*config))
        return std::nullopt;
    const std::optional<QByteArray> status = runGit(git, root, {QStringLiteral("status"), QStringLiteral("--porcelain=v1"), QStringLiteral("-z"),
                                                                QStringLiteral("--untracked-files=normal"), QStringLiteral("--ignore-submodules=all")},
                                                    timeout);
    if (!status)
        return std::nullopt;
    GitState state;
    state.changed = countChanged(*status);
    if (const auto branch = runGit(git, root, {QStringLiteral("symbolic-ref"), QStringLiteral("--quiet"), QStringLiteral("--short"), QStringLiteral("HEAD")},
                                   timeout);
        branch && !branch->trimmed().isEmpty()) {
        state.branch = plainName(QString::fromUtf8(branch->trimmed()));
    } else if (const auto hash = runGit(git, root, {QStringLiteral("rev-parse"), QStringLiteral("--short"), QStringLiteral("HEAD")}, timeout);
               hash && !hash->trimmed().isEmpty()) {
        state.branch = QStringLiteral("detached at ") + plainName(QString::fromUtf8(hash->trimmed()));
    }
    if (const auto log = runGit(git, root, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--no-show-signature"),
                                            QStringLiteral("--format=%ct%x00%s")},
                                timeout))
        if (const std::optional<Commit> commit = parseLastCommit(*log)) {
            state.subject = commit->subject;
            state.committed = commit->at;
        }
    return state;
}

} // namespace mivel::work
