#include "brief/qml/briefviews.h"

#include "dashboard/dashboardkit.h"
#include "health/qml/healthviews.h"
#include "promises/qml/promiseviews.h"
#include "ui/uikit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelBriefPlugin)

namespace mivel {

void prepareBriefViews(QQmlEngine &engine)
{
    prepareUiKit(engine);
    prepareDashboardKit(engine); // the promise list's card
    prepareHealthKit(engine);    // its heading
    preparePromiseViews(engine); // the card a folded-out row shows
}

} // namespace mivel
