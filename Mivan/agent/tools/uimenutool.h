#pragma once

// ui_menu: chooses a menu command in an app by the titles along its path ("File", "Export…"),
// pressing each menu title in the app's menu bar in turn and then the command.

#include "agent/tools/mivantool.h"
#include "agent/tools/screentoolservices.h"

#include <chrono>

namespace mivel {

class UIMenu final : public MivanTool
{
public:
    static constexpr std::chrono::milliseconds kMenuOpens{250}; // between a title's press and its menu's search
    static constexpr int kMostOptionsListed = 25;

    explicit UIMenu(ScreenToolServicesPtr services);

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] std::expected<std::optional<ConfirmRequest>, ToolError>
    confirmation(const ToolArguments &arguments) const override;
    [[nodiscard]] bool allowedBefore(const ToolArguments &arguments, const ToolContext &context) const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // The index of the title `component` means: the first title equal to it ignoring case;
    // else the first that contains it with every "…" removed (ignoring case in the user's
    // locale); none when neither matches.
    [[nodiscard]] static std::optional<qsizetype> match(const QStringList &titles, const QString &component);

private:
    ScreenToolServicesPtr m_services;
};

} // namespace mivel
