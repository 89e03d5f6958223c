#pragma once

#include "agent/chat/cardopener.h"
#include "agent/tools/mivantool.h"
#include "memory/memorytypes.h"
#include "memory/tools/memorytools.h"

#include <QList>

namespace mivel {

class MemoryStore;

// What opening a remembered session opens: its document while a file is still there (never a
// program or a desktop launcher), else its page when it is an http or https address, else its
// app when it is installed; none otherwise.
[[nodiscard]] std::optional<RowTarget> sessionOpenTarget(const MemorySession &session, CardOpener &opener);

// The distinct targets of the "session_ids" argument, in order: whole numbers, and numbers with
// a fraction cut to whole ones; anything else, and ids of sessions that are gone, skipped.
[[nodiscard]] QCoro::Task<MemoryResult<QList<RowTarget>>> reopenTargets(ToolArguments arguments, MemoryStore *store,
                                                          CardOpener *opener);

// "reopen": opens the documents, pages and apps of remembered sessions; asks first when there
// are 6 or more.
class ReopenTool final : public MivanTool
{
public:
    explicit ReopenTool(MemoryToolEnvPtr env);

    QJsonObject schema() const override;
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override;

    static constexpr int kAskFrom = 6;

private:
    MemoryToolEnvPtr m_env;
};

} // namespace mivel
