#include "agent/panel/rowframes.h"

namespace mivel {

void RowFrames::record(const QString &path, const QRectF &frame)
{
    m_frames.insert(path, frame);
}

std::optional<QRectF> RowFrames::frame(const QString &path) const
{
    const auto it = m_frames.constFind(path);
    return it == m_frames.cend() ? std::nullopt : std::optional<QRectF>(*it);
}

} // namespace mivel
