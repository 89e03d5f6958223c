#include "life/page/qml/lifepageviews.h"

#include "brief/qml/briefviews.h"
#include "dashboard/dashboardkit.h"
#include "health/qml/healthviews.h"
#include "intake/qml/intakeviews.h"
#include "life/cards/lifecardsviews.h"
#include "money/qml/moneyviews.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelLifePlugin)

namespace mivel {

void prepareLifePage(QQmlEngine &engine)
{
    prepareDashboardKit(engine);
    prepareHealthKit(engine);
    prepareIntakeViews(engine);
    prepareMoneyViews(engine);
    prepareBriefViews(engine); // the Money part's promises
    prepareLifeCards(engine);
}

} // namespace mivel
