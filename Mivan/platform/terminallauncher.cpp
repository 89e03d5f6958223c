#include "platform/terminallauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace mivel {
namespace {

// The known terminals in the order tried, each with what comes before the command.
struct Known {
    const char *name;
    QStringList before;
};

const QList<Known> &known()
{
    static const QList<Known> list{
        {"x-terminal-emulator", {QStringLiteral("-e")}},
        {"gnome-terminal", {QStringLiteral("--")}},
        {"konsole", {QStringLiteral("-e")}},
        {"xterm", {QStringLiteral("-e")}},
    };
    return list;
}

} // namespace

DesktopTerminal::DesktopTerminal(std::function<QString(const char *)> environment, Starter starter)
    : m_environment(std::move(environment))
    , m_starter(std::move(starter))
{
    if (!m_environment)
        m_environment = [](const char *name) { return qEnvironmentVariable(name); };
    if (!m_starter)
        m_starter = [](const QString &program, const QStringList &arguments, const QString &folder) {
            return QProcess::startDetached(program, arguments, folder);
        };
}

QString DesktopTerminal::found(const QString &name) const
{
    if (name.isEmpty())
        return {};
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo info(name);
        return info.isAbsolute() && info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    const QStringList path = m_environment("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &folder : path) {
        if (!QDir::isAbsolutePath(folder))
            continue; // never the current folder
        const QFileInfo info(folder + QLatin1Char('/') + name);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return {};
}

std::pair<QString, QStringList> DesktopTerminal::terminal() const
{
    // $TERMINAL names one program (no arguments of its own), which takes "-e" as xterm does.
    const QString chosen = m_environment("TERMINAL").trimmed();
    if (!chosen.isEmpty())
        if (const QString program = found(chosen); !program.isEmpty()) {
            const QString base = QFileInfo(program).fileName();
            for (const Known &k : known())
                if (base == QLatin1String(k.name))
                    return {program, k.before};
            return {program, {QStringLiteral("-e")}};
        }
    for (const Known &k : known())
        if (const QString program = found(QString::fromLatin1(k.name)); !program.isEmpty())
            return {program, k.before};
    return {};
}

QStringList DesktopTerminal::command(const QString &folder, const QString &program, const QStringList &arguments)
{
    return QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), QString::fromLatin1(script),
                       QStringLiteral("mivel-terminal"), folder, program}
           + arguments;
}

std::expected<void, QString> DesktopTerminal::start(const QString &folder, const QString &program, const QStringList &arguments)
{
    const QFileInfo dir(folder);
    if (!dir.isAbsolute() || !dir.isDir())
        return std::unexpected(QStringLiteral("the folder %1 isn't there").arg(folder));
    if (!QFileInfo(program).isAbsolute())
        return std::unexpected(QStringLiteral("the program isn't named by its full path"));
    const auto [chosen, before] = terminal();
    const QString &terminalProgram = chosen;
    if (terminalProgram.isEmpty())
        return std::unexpected(QStringLiteral("no terminal found (set $TERMINAL, or install xterm)"));
    if (!m_starter(terminalProgram, before + command(dir.absoluteFilePath(), program, arguments), dir.absoluteFilePath()))
        return std::unexpected(QStringLiteral("%1 didn't start").arg(QFileInfo(terminalProgram).fileName()));
    return {};
}

} // namespace mivel
