#pragma once

#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace mivel {

// An installed application's icon by desktop-file id; `found` is false when there is none, so
// the view can show its placeholder symbol instead.
class AppIconImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString desktopId READ desktopId WRITE setDesktopId NOTIFY desktopIdChanged)
    Q_PROPERTY(bool found READ found NOTIFY foundChanged)
public:
    explicit AppIconImage(QQuickItem *parent = nullptr);

    [[nodiscard]] QString desktopId() const { return m_desktopId; }
    void setDesktopId(const QString &id);
    [[nodiscard]] bool found() const { return m_found; }
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void desktopIdChanged();
    void foundChanged();

private:
    void lookUp();

    QString m_desktopId;
    bool m_found = false;
};

} // namespace mivel
