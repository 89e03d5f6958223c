#pragma once

// ui_click: presses an element that ui_elements listed. The element's own press action comes
// first; where the app offers none or refuses it, a pointer click at the element's middle (only
// when the app is in front and its window is the one under that point); where neither can be
// had, the element only gets the keyboard focus and the answer says "ok" false.

#include "agent/tools/mivantool.h"
#include "agent/tools/screentoolservices.h"

#include <chrono>

namespace mivel {

class UIClick final : public MivanTool
{
public:
    static constexpr std::chrono::milliseconds kSettle{400}; // after the click, before answering

    explicit UIClick(ScreenToolServicesPtr services);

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
