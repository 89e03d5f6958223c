#pragma once

// ui_elements: the numbered list of the controls and labels in an app's front window, for
// ui_click and ui_type to act on by id.

#include "agent/tools/mivantool.h"
#include "agent/tools/screentoolservices.h"

#include <chrono>

namespace mivel {

class UIElements final : public MivanTool
{
public:
    // A walk that takes longer answers what it found by then.
    static constexpr std::chrono::milliseconds kWalkTimeLimit{10000};

    explicit UIElements(ScreenToolServicesPtr services);

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    ScreenToolServicesPtr m_services;
};

} // namespace mivel
