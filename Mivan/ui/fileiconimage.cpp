#include "ui/fileiconimage.h"

#include "ui/fileicons.h"


namespace mivel {

FileIconImage::FileIconImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void FileIconImage::setUrl(const QUrl &url)
{
    if (url == m_url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    update();
}

void FileIconImage::paint(QPainter *painter)
{
    if (m_url.isEmpty())
        return;
    FileIcons::paint(*painter, FileIcons::forFile(m_url), size());
}

} // namespace mivel
