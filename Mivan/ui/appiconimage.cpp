#include "ui/appiconimage.h"

#include "ui/fileicons.h"

namespace mivel {

AppIconImage::AppIconImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void AppIconImage::setDesktopId(const QString &id)
{
    if (id == m_desktopId)
        return;
    m_desktopId = id;
    const bool found = !FileIcons::forApplication(id).isNull();
    Q_EMIT desktopIdChanged();
    if (found != m_found) {
        m_found = found;
        Q_EMIT foundChanged();
    }
    update();
}

void AppIconImage::paint(QPainter *painter)
{
    FileIcons::paint(*painter, FileIcons::forApplication(m_desktopId), size());
}

} // namespace mivel
