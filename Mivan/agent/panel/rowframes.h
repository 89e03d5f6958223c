#pragma once

// Where the panel last drew each file row's icon, by file path, in the panel window's own
// coordinates; the icon flight starts there. Newer frames replace older ones and nothing is
// removed, so a row that has just left the card (its file went to the Trash) still has one.
// The panel controller owns one for its window. Main thread only.

#include <QHash>
#include <QRectF>
#include <QString>

#include <optional>

namespace mivel {

class RowFrames
{
public:
    void record(const QString &path, const QRectF &frame);
    [[nodiscard]] std::optional<QRectF> frame(const QString &path) const;
    [[nodiscard]] qsizetype count() const { return m_frames.size(); }

private:
    QHash<QString, QRectF> m_frames;
};

} // namespace mivel
