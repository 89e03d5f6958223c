#pragma once

// ui_key: presses one named key, with modifiers, in an app brought to the front; the keyboard
// focus is checked first, so the key never lands in another window.

#include "agent/tools/mivantool.h"
#include "agent/tools/screentoolservices.h"

#include <chrono>

namespace mivel {

class UIKey final : public MivanTool
{
public:
    static constexpr std::chrono::milliseconds kBeforePressing{150}; // once the app is in front

    explicit UIKey(ScreenToolServicesPtr services);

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
