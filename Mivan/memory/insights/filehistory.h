#pragma once

// file_history: the story of one file, named by a path or part of its name: where it was
// downloaded from, when it was created, what happened to it on disk, and in which apps and for
// how long it was open. Signed download links reach neither the model nor the card: their
// signatures and tokens are masked (memory/downloadorigin.h).

#include "agent/tools/card.h"
#include "agent/tools/mivantool.h"
#include "memory/insights/insightformat.h"

#include <functional>

namespace mivel {

class MemoryStore;

class FileHistory final : public MivanTool
{
public:
    // Reads a file's download address; downloadOriginUrl by default.
    using OriginReader = std::function<std::optional<QString>(const QString &path)>;

    static constexpr int kEventRows = 6;
    static constexpr int kAnsweredSessions = 20;

    FileHistory(MemoryStore &store, LocalClock clock = {}, OriginReader origin = {});

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // "~/x" and "~" expanded, made absolute and cleaned ("." and ".." removed).
    [[nodiscard]] static QString expandedPath(const QString &text);
    // "moved here" -> "Moved Here".
    [[nodiscard]] static QString capitalizedWords(const QString &text);
    // A recorded change as told: "added from <address>" keeps its address as written, with its
    // signatures masked (rows recorded before addresses were masked on the way in); with
    // `title`, the change's own words capitalised: "Added from https://…".
    [[nodiscard]] static QString toldEvent(const QString &event, bool title);

private:
    MemoryStore &m_store;
    LocalClock m_clock;
    OriginReader m_origin;
};

} // namespace mivel
