#pragma once

// What the files area's tests share: running a tool the way the registry does (its request
// first, the run only on approval), a launcher double, folders inside the private home, the
// JSON peer (jq -cS) and small file helpers.

#include "agent/tooltestsupport.h"
#include "files/desktoplauncher.h"
#include "support/coro.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <gtest/gtest.h>

namespace mivel::test {

struct ToolRun {
    std::optional<ConfirmRequest> asked;
    std::expected<ToolReply, ToolError> result = std::unexpected(ToolError{});
    [[nodiscard]] QString error() const { return result ? QString() : result.error().message; }
    [[nodiscard]] QJsonObject reply() const
    {
        return result ? QJsonDocument::fromJson(result->text.toUtf8()).object() : QJsonObject{};
    }
};

inline ToolRun runTool(const MivanTool &tool, const QJsonObject &arguments, FakeToolContext &context)
{
    ToolRun run;
    const auto confirmation = tool.confirmation(arguments);
    if (!confirmation) {
        run.result = std::unexpected(confirmation.error());
        return run;
    }
    run.asked = *confirmation;
    if (run.asked && !context.approve) {
        run.result = ToolReply{QStringLiteral("declined"), false};
        return run;
    }
    run.result = await(tool.run(arguments, context));
    return run;
}

inline ToolPtr toolNamed(const QList<ToolPtr> &tools, const QString &name)
{
    for (const ToolPtr &tool : tools)
        if (tool->name() == name)
            return tool;
    ADD_FAILURE() << "no tool " << name.toStdString();
    return nullptr;
}

class FakeLauncher final : public DesktopLauncher
{
public:
    QCoro::Task<std::expected<void, QString>> showItems(QStringList paths) override
    {
        shown << paths;
        co_return std::expected<void, QString>{};
    }
    QCoro::Task<std::expected<void, QString>> open(QString target, QString desktopFile) override
    {
        opened << QStringList{target, desktopFile};
        co_return std::expected<void, QString>{};
    }
    QList<QStringList> shown;
    QList<QStringList> opened;
};

// A fresh folder inside the private home folder, removed at the end of the test.
class HomeFolder
{
public:
    HomeFolder()
        : m_path(QDir::homePath() + QStringLiteral("/t-") + QUuid::createUuid().toString(QUuid::Id128).left(12))
    {
        QDir().mkpath(m_path);
    }
    ~HomeFolder() { QDir(m_path).removeRecursively(); }
    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] QString file(const QString &name) const { return m_path + QLatin1Char('/') + name; }
    QString write(const QString &name, const QByteArray &bytes) const
    {
        const QString path = file(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

private:
    QString m_path;
};

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a program from PATH with LC_ALL=C.UTF-8 and answers (exit code, merged output).
inline std::pair<int, QString> peer(const QString &program, const QStringList &arguments,
                                    const QByteArray &input = {}, const QStringList &environment = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    for (const QString &pair : environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStandardPaths::findExecutable(program), arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

// The reply as jq writes it compact with sorted keys: our replies must be the same text.
inline QString jqSorted(const QString &json)
{
    return peer(QStringLiteral("jq"), {QStringLiteral("-cS"), QStringLiteral(".")}, json.toUtf8()).second.trimmed();
}

} // namespace mivel::test
