#include "agent/panel/qml/fronticonprovider.h"

#include <QMutex>

namespace mivel {
namespace {

struct Latest {
    QMutex lock; // the provider is asked from the scene's loader thread
    QString key;
    QImage icon;
    quint64 next = 0;
};

Latest &latest()
{
    static Latest store;
    return store;
}

} // namespace

FrontIconProvider::FrontIconProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QString FrontIconProvider::put(const QImage &icon)
{
    Latest &l = latest();
    QMutexLocker locker(&l.lock);
    l.key = QString::number(++l.next);
    l.icon = icon;
    return QStringLiteral("image://%1/%2").arg(QLatin1String(kName), l.key);
}

QImage FrontIconProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    Latest &l = latest();
    QImage icon;
    {
        QMutexLocker locker(&l.lock);
        if (id == l.key)
            icon = l.icon;
    }
    if (!icon.isNull() && requestedSize.isValid())
        icon = icon.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size)
        *size = icon.size();
    return icon;
}

} // namespace mivel
