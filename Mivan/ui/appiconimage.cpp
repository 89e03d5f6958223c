#include "ui/appiconimage.h"

#include "ui/applicationicons.h"
#include "ui/fileicons.h"
#include "ui/uiservices.h"

namespace mivel {

AppIconImage::AppIconImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // The applications are read in the background: look again once they are.
    // The applications are read in the background: look again once they are, and when the
    // root hands the kit its icons.
    UiServices &ui = UiServices::instance();
    if (ApplicationIcons *icons = ui.applicationIcons())
        connect(icons, &ApplicationIcons::loaded, this, &AppIconImage::lookUp);
    connect(&ui, &UiServices::applicationIconsReplaced, this, [this] {
        if (ApplicationIcons *icons = UiServices::instance().applicationIcons())
            connect(icons, &ApplicationIcons::loaded, this, &AppIconImage::lookUp, Qt::UniqueConnection);
        lookUp();
    });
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
