#include "dashboard/dashboardkit.h"

#include "ui/uikit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(MivelDashboardPlugin)

namespace mivel {

void prepareDashboardKit(QQmlEngine &engine)
{
    prepareUiKit(engine);
}

} // namespace mivel
