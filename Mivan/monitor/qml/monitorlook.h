#pragma once

// The computer page's colour for each measure, the same wherever the measure is shown (its gauge
// and sparkline, its column in the apps list, its bars in the history): CPU sky, memory the
// app's violet, GPU pink, network teal, disk amber. The page sits on the dashboard's dark glass
// whatever the desktop's appearance, so none follows the theme's light or dark.

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class MonitorLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor cpu READ cpu CONSTANT)         // #0EA5E9, the theme's sky
    Q_PROPERTY(QColor memory READ memory CONSTANT)   // #8B5CF6, the accent violet
    Q_PROPERTY(QColor gpu READ gpu CONSTANT)         // #EC4899, the theme's pink
    Q_PROPERTY(QColor network READ network CONSTANT) // #14B8A6
    Q_PROPERTY(QColor disk READ disk CONSTANT)       // #F59E0B, the graphite amber
public:
    using QObject::QObject;

    [[nodiscard]] static QColor cpu();
    [[nodiscard]] static QColor memory();
    [[nodiscard]] static QColor gpu();
    [[nodiscard]] static QColor network();
    [[nodiscard]] static QColor disk();
};

} // namespace mivel
