#pragma once

// ui_type: types text into a field that ui_elements listed, or into whatever has the keyboard
// focus. With "replace", the field's text is set through accessibility and no key is pressed.
// Typed text goes out in pieces of 20 characters, and before each piece the keyboard focus is
// checked again: when it has left the app, typing stops, so keys never land in another window.

#include "agent/tools/mivantool.h"
#include "agent/tools/screentoolservices.h"

#include <chrono>

namespace mivel {

class UIType final : public MivanTool
{
public:
    static constexpr qsizetype kChunkCharacters = 20;
    static constexpr std::chrono::milliseconds kBeforeTyping{150}; // once the app is in front
    static constexpr std::chrono::milliseconds kBetweenChunks{8};

    explicit UIType(ScreenToolServicesPtr services);

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] std::expected<std::optional<ConfirmRequest>, ToolError>
    confirmation(const ToolArguments &arguments) const override;
    [[nodiscard]] bool allowedBefore(const ToolArguments &arguments, const ToolContext &context) const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    ScreenToolServicesPtr m_services;
};

} // namespace mivel
