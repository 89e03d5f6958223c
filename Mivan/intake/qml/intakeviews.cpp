#include "intake/qml/intakeviews.h"

#include "health/qml/healthviews.h"
#include "intake/droppreview.h"

#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelIntakePlugin)

namespace mivel {

namespace {

// "image://droppreview/<the file's path, percent-encoded>": the reading card's preview of a
// dropped file, drawn off the main thread. A file that can't be shown gives no image, and the
// card draws a white sheet.
class DropPreviewProvider final : public QQuickImageProvider
{
public:
    DropPreviewProvider()
        : QQuickImageProvider(QQuickImageProvider::Image, QQuickImageProvider::ForceAsynchronousImageLoading)
    {
    }

    QImage requestImage(const QString &id, QSize *size, const QSize &) override
    {
        const QString path = QUrl::fromPercentEncoding(id.toUtf8());
        QImage image = path.startsWith(u'/') ? previewImage(path).value_or(QImage()) : QImage();
        if (size)
            *size = image.size();
        return image;
    }
};

} // namespace

void prepareIntakeViews(QQmlEngine &engine)
{
    prepareHealthKit(engine);
    if (!engine.imageProvider(QStringLiteral("droppreview")))
        engine.addImageProvider(QStringLiteral("droppreview"), new DropPreviewProvider);
}

} // namespace mivel
