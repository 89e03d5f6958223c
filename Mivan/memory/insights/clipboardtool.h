#pragma once

// clipboard: read what's copied now ("get"), list the copies the memory recorded ("history",
// newest first or searched by words), or copy a text for the user ("set", asked first).
// Reading never hands a secret to the model: a copy a password manager marked, or a text that
// is mostly a key, is withheld with a note; smaller secrets inside a text are masked.
// "set" answers only what really reached the clipboard: the text is read back after writing.

#include "agent/tools/card.h"
#include "agent/tools/mivantool.h"
#include "memory/insights/clipboard.h"
#include "memory/insights/insightformat.h"
#include "memory/memorytypes.h"

#include <memory>

namespace mivel {

class MemoryStore;

class ClipboardTool final : public MivanTool
{
public:
    static constexpr int kHistoryLimit = 15;
    static constexpr qsizetype kLongestRead = 20000;

    // Without a store (the memory database didn't open) "history" answers "Memory is off.".
    ClipboardTool(MemoryStore *store, std::shared_ptr<Clipboard> clipboard, LocalClock clock = {});

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] std::expected<std::optional<ConfirmRequest>, ToolError>
    confirmation(const ToolArguments &arguments) const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // The note given instead of a secret copy.
    static const QString &secretNote();

    // What "get" may tell of a clipboard: its text, the text with secrets masked, or none with
    // the secret note.
    struct Reading {
        QString text;
        bool withheld = false;
        bool operator==(const Reading &) const = default;
    };
    [[nodiscard]] static Reading reading(const Clipboard::Content &content);

    // The card row of one recorded copy.
    [[nodiscard]] static Card::ListCard::Row copyRow(const MemoryHit &hit, const LocalClock &clock);

private:
    QCoro::Task<std::expected<ToolReply, ToolError>> copy(ToolArguments arguments, ToolContext &context) const;
    QCoro::Task<std::expected<ToolReply, ToolError>> history(ToolArguments arguments, ToolContext &context) const;
    QCoro::Task<std::expected<ToolReply, ToolError>> get() const;

    MemoryStore *m_store;
    std::shared_ptr<Clipboard> m_clipboard;
    LocalClock m_clock;
};

} // namespace mivel
