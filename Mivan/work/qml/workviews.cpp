#include "work/qml/workviews.h"

#include "dashboard/dashboardkit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelWorkPlugin)

namespace mivel::work {

void prepareWorkPage(QQmlEngine &engine)
{
    prepareDashboardKit(engine);
}

} // namespace mivel::work
