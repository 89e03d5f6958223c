#include "agent/engines/codexengine.h"

#include "agent/engines/childrun.h"
#include "agent/engines/childrunshared.h"
#include "agent/engines/codexcommandline.h"
#include "agent/engines/codexstream.h"
#include "agent/engines/detachedtask.h"
#include "agent/engines/locked.h"

#include <QDir>
#include <QHash>

namespace mivel {

namespace {

Locked<QHash<QString, bool>> &codexStdinSupport()
{
    static Locked<QHash<QString, bool>> box;
    return box;
}

EngineResult failure(EngineFailure f)
{
    return std::unexpected(std::move(f));
}

EngineStream codexTurn(EngineRequest request, std::shared_ptr<RunHandle> handle)
{
    const std::optional<QString> executable = co_await awaitDetached(locateCodex());
    if (!executable) {
        co_yield failure(EngineFailure::unlessCancelled(
            *handle, EngineFailure::notInstalled(
                         QStringLiteral("Codex CLI isn't installed. Install it, run “codex login” once in a terminal, then try again."))));
        co_return;
    }
    const bool readsStdin = co_await awaitDetached(codexReadsStdin(*executable));

    ChildCommand command;
    command.displayName = QStringLiteral("Codex");
    command.program = *executable;
    command.arguments = codexArguments(request, bridgeExecutable(),
                                       readsStdin ? CodexPromptPlace::StandardInput : CodexPromptPlace::LastArgument);
    command.environment = claudeEnvironment();
    command.workingFolder = agentWorkspaceFolder();
    if (readsStdin)
        command.input = codexPromptText(request).toUtf8();
    command.idleLimit = kAgentRunIdleLimit;
    ChildRun child(std::move(command));

    const auto started = co_await child.start(handle);
    if (!started) {
        co_yield failure(EngineFailure::unlessCancelled(*handle, started.error()));
        co_return;
    }
    CodexLineState state;
    for (;;) {
        auto line = co_await child.nextLine();
        if (!line) {
            co_yield failure(EngineFailure::unlessCancelled(*handle, line.error()));
            co_return;
        }
        if (!*line)
            break;
        for (EngineEvent &event : parseCodexLine(**line, state))
            co_yield EngineResult(std::move(event));
    }
    co_await child.waitForExit();
    auto judged = judgeCodexRun(state, child.exitStatus(), child.standardErrorText(), handle->isCancelled());
    if (!judged)
        co_yield failure(EngineFailure::unlessCancelled(*handle, judged.error()));
    else
        co_yield EngineResult(std::move(*judged));
}

QCoro::Task<EngineHealth> codexHealth(std::shared_ptr<RunHandle> handle)
{
    const auto found = co_await locateCodex(std::move(handle));
    if (found)
        co_return EngineHealth{true, QStringLiteral("Codex CLI"), std::nullopt};
    co_return EngineHealth{false, QStringLiteral("Codex CLI isn't installed"),
                           QStringLiteral("Install it (npm install -g @openai/codex), then run “codex login” in a terminal.")};
}

} // namespace

CodexEngine::CodexEngine(ToolFreeUse toolFreeUse)
    : m_toolFreeUse(toolFreeUse)
{
}

QString CodexEngine::id() const
{
    return QStringLiteral("codex");
}

QString CodexEngine::name() const
{
    return QStringLiteral("Codex");
}

QList<EngineModel> CodexEngine::models() const
{
    return {{QString(), QStringLiteral("Codex default")}};
}

QCoro::Task<EngineHealth> CodexEngine::health(std::shared_ptr<RunHandle> handle) const
{
    return codexHealth(std::move(handle));
}

EngineStream CodexEngine::stream(EngineRequest request, std::shared_ptr<RunHandle> handle) const
{
    return codexTurn(std::move(request), std::move(handle));
}

QCoro::Task<std::optional<QString>> locateCodex(std::shared_ptr<RunHandle> handle)
{
    const QString home = QDir::homePath();
    if (auto found = firstExecutable({
            QStringLiteral("/home/linuxbrew/.linuxbrew/bin/codex"),
            QStringLiteral("/usr/local/bin/codex"),
            home + QStringLiteral("/.local/bin/codex"),
            home + QStringLiteral("/.npm-global/bin/codex"),
            home + QStringLiteral("/.bun/bin/codex"),
        }))
        co_return found;
    auto found = co_await loginShellLookup(QStringLiteral("codex"), kLoginShellLookupLimit, std::move(handle));
    // A path that is no program (an alias, a stale entry) counts as not installed.
    if (found && !isExecutableFile(*found))
        co_return std::nullopt;
    co_return found;
}

QCoro::Task<bool> codexReadsStdin(QString executable)
{
    if (auto known = codexStdinSupport().read(
            [&](const auto &map) { return map.contains(executable) ? std::optional(map.value(executable)) : std::nullopt; }))
        co_return *known;
    ChildCommand command;
    command.displayName = QStringLiteral("Codex");
    command.program = executable;
    command.arguments = {QStringLiteral("exec"), QStringLiteral("--help")};
    command.environment = claudeEnvironment();
    command.standardError = StandardError::Discard;
    const auto help = co_await runProbe(std::move(command), kProgramProbeLimit);
    if (!help)
        co_return false; // asked again next turn
    const bool readsStdin = help->toLower().contains(QLatin1String("stdin"));
    codexStdinSupport().update([&](auto &map) { map.insert(executable, readsStdin); });
    co_return readsStdin;
}

void forgetCodexProgramAnswers()
{
    codexStdinSupport().set({});
}

} // namespace mivel
