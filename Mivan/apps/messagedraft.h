#pragma once

// message_draft: prepares a message without sending it: the text goes on the clipboard and the
// messaging app opens on the person, an "sms:" link for a phone number or a "mailto:" link for
// an email address, through xdg-open. Anything else as the address is refused, so a model can't
// make it open an arbitrary link. The reply says what actually happened: the clipboard can be
// refused (Wayland gives it only to the app in front) and the link may have no app.

#include "agent/tools/mivantool.h"

#include <QUrl>

namespace mivel {

class ClipboardWriter;

class MessageDraft final : public MivanTool
{
public:
    explicit MessageDraft(ClipboardWriter &clipboard);
    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // The link that opens a conversation with `to`: "sms:+4915112345678" for a phone number
    // (spaces, dashes, dots and brackets dropped), "mailto:ana@example.org" for an address; none
    // for anything else.
    [[nodiscard]] static std::optional<QUrl> messagingUrl(const QString &to);

private:
    ClipboardWriter &m_clipboard;
};

} // namespace mivel
