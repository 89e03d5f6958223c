#pragma once

// The panel's Chat as the shell reaches it (ShellConversation): the hot keys, the selection key,
// notices and the status menu act on the one conversation the panel shows.

#include "shell/shellservices.h"

#include <functional>

namespace mivel {

class Chat;

class ChatConversation final : public ShellConversation
{
public:
    // `chat` must outlive the adapter.
    explicit ChatConversation(Chat &chat);

    [[nodiscard]] bool isRunning() const override;
    [[nodiscard]] bool hasTurns() const override;
    [[nodiscard]] QString draft() const override;
    void reset(Archive archive) override;
    void send(const QString &text) override;
    // The conversation's newest change that can still be undone; nothing when it holds none.
    void undoLast() override;
    // A saved chat that can't be found or read in the chat's store changes nothing.
    bool restore(const QUuid &savedChatId) override;
    void setSelection(const std::optional<SelectedText> &selection) override;

private:
    Chat &m_chat;
};

} // namespace mivel
