#pragma once

// The engine that answers through the Codex command-line agent ("codex exec"): always in a
// read-only sandbox that never asks for approval; the app's own tools reach it through an MCP
// server entry that starts this executable with "--mcp-bridge".

#include "agent/engines/engine.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace mivel {

class CodexEngine final : public Engine
{
public:
    // Codex always keeps a shell, so it is never given a tool-free turn to do on its own.
    enum class ToolFreeUse { Refused, Allowed };

    explicit CodexEngine(ToolFreeUse toolFreeUse = ToolFreeUse::Refused);

    [[nodiscard]] QString id() const override;
    [[nodiscard]] QString name() const override;
    // One entry with an empty id: the program's own default model answers.
    [[nodiscard]] QList<EngineModel> models() const override;
    [[nodiscard]] bool readsWithoutTools() const override { return m_toolFreeUse == ToolFreeUse::Allowed; }
    [[nodiscard]] QCoro::Task<EngineHealth> health(std::shared_ptr<RunHandle> = nullptr) const override;
    [[nodiscard]] EngineStream stream(EngineRequest request, std::shared_ptr<RunHandle> handle) const override;

private:
    ToolFreeUse m_toolFreeUse;
};

// Where Codex is installed: the usual install places, else the user's login shell; searched
// again on every call. Nothing when no executable file is found.
// A cancel of `handle` ends the login-shell look-up (nothing found).
[[nodiscard]] QCoro::Task<std::optional<QString>> locateCodex(std::shared_ptr<RunHandle> handle = nullptr);

// Whether the program reads its prompt from standard input ("exec --help" mentions stdin); kept
// per program path for the life of the process once the probe ran.
[[nodiscard]] QCoro::Task<bool> codexReadsStdin(QString executable);

// Forgets the probe answers. The engine itself never does: tests start from a clean process
// state with it.
void forgetCodexProgramAnswers();

} // namespace mivel
