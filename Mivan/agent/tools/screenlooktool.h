#pragma once

// look_at_screen: captures the front app's window (or the whole screen), reads its text, keeps
// a scaled PNG copy in the private screenshots folder, shows a card saying that it looked, and
// answers the model with the window's name, the text and the image's path. A capture or a file
// that failed is reported as a failure, never as a path.

#include "agent/tools/mivantool.h"
#include "agent/tools/screentoolservices.h"

#include <QRect>
#include <QSize>

namespace mivel {

class LookAtScreen final : public MivanTool
{
public:
    static constexpr qsizetype kMostTextCharacters = 12000;
    static constexpr int kNarrowestWindow = 120; // narrower windows are panels, not the front window

    explicit LookAtScreen(ScreenToolServicesPtr services);

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // A window `width` wide is read at up to twice its size and at most 2400 pixels across.
    [[nodiscard]] static double windowScale(double width);
    [[nodiscard]] static QSize scaledSize(QSize size, double scale);
    // The whole screen is read at twice its size.
    static constexpr double kScreenScale = 2.0;

    // The window look_at_screen captures for the app with `pid`: the first (frontmost) on-screen
    // ordinary window of that app wider than 120 pixels; none sends it to the whole screen.
    [[nodiscard]] static std::optional<DesktopWindow> frontWindow(const QList<DesktopWindow> &windows, qint32 pid);

    // The number of non-empty lines of `text`.
    [[nodiscard]] static qsizetype lineCount(const QString &text);

private:
    ScreenToolServicesPtr m_services;
};

} // namespace mivel
