#include "pairingqrprovider.h"

#include "phone/pairingwindowmodel.h"

#include <QQmlEngine>

#include <algorithm>

namespace mivel::phone {

PairingQrProvider::PairingQrProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage scaledPairingQr(const QString &text, const QSize &fit)
{
    const QImage modules = pairingQr(text);
    if (modules.isNull() || !fit.isValid() || fit.isEmpty())
        return modules;
    const int factor = std::max(1, std::min(fit.width() / modules.width(), fit.height() / modules.height()));
    return modules.scaled(modules.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage PairingQrProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const QString text = QString::fromUtf8(QByteArray::fromHex(id.toLatin1()));
    QImage image = text.isEmpty() ? QImage() : scaledPairingQr(text, requestedSize);
    if (size)
        *size = image.size();
    return image;
}

void preparePhoneViews(QQmlEngine &engine)
{
    if (!engine.imageProvider(QString::fromLatin1(kPairingQrProvider)))
        engine.addImageProvider(QString::fromLatin1(kPairingQrProvider), new PairingQrProvider);
}

} // namespace mivel::phone
