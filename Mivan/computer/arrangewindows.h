#pragma once

// "arrange_windows": one to four apps' front windows laid out on the screen's work area
// (maximised, centred, a half, side by side or a grid); apps that aren't running are started.

#include "agent/tools/mivantool.h"

#include <QList>
#include <QRect>

namespace mivel {

class AppOpener;
class WindowControl;

// The frames of a layout in `area` (screen pixels, y growing downward), in the order the apps
// take them: "center" 0.7 × 0.8 of the area in its middle; "left" and "right" the halves with
// 8 pixels between them; "split" left then right; "grid" the four quarters, top row first, left
// first; "maximize" and any other text the whole area.
[[nodiscard]] QList<QRect> layoutFrames(const QString &layout, const QRect &area);

class ArrangeWindowsTool final : public MivanTool
{
public:
    // `opener` (may be null: nothing is started) starts apps that aren't running.
    ArrangeWindowsTool(WindowControl &windows, AppOpener *opener, qint32 ownPid);
    QJsonObject schema() const override;
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override;

private:
    WindowControl &m_windows;
    AppOpener *m_opener;
    qint32 m_ownPid;
};

} // namespace mivel
