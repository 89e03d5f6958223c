#include "ui/appiconimage.h"

#include "ui/applicationicons.h"
#include "ui/fileicons.h"

namespace mivel {

AppIconImage::AppIconImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // The applications are read in the background: look again once they are.
    connect(&ApplicationIcons::shared(), &ApplicationIcons::loaded, this, &AppIconImage::lookUp);
}

void AppIconImage::setDesktopId(const QString &id)
{
    if (id == m_desktopId)
        return;
    m_desktopId = id;
    Q_EMIT desktopIdChanged();
    lookUp();
}

void AppIconImage::lookUp()
{
    const bool found = !FileIcons::forApplication(m_desktopId).isNull();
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
