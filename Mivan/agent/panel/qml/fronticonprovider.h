#pragma once

// The picture of the app in front for the context chip, served to QML as
// "image://mivelfront/<key>". The chip's model puts the icon it read under a new key each time
// the front app changes; only the latest stays.

#include <QImage>
#include <QQuickImageProvider>
#include <QString>

namespace mivel {

class FrontIconProvider : public QQuickImageProvider
{
public:
    static constexpr auto kName = "mivelfront";

    FrontIconProvider();

    // Keeps `icon` as the one to serve and returns its address.
    [[nodiscard]] static QString put(const QImage &icon);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace mivel
