#pragma once

#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace mivel {

// The desktop's icon for a file (FileIcons), drawn to fill the item. Asks the icon theme each
// time it is drawn: no cache, so a file that changes type shows its new icon.
class FileIconImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
public:
    explicit FileIconImage(QQuickItem *parent = nullptr);

    [[nodiscard]] QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void urlChanged();

private:
    QUrl m_url;
};

} // namespace mivel
