#include "morning/qml/morningviews.h"

#include "brief/qml/briefviews.h"
#include "health/qml/healthviews.h"
#include "money/qml/moneyviews.h"
#include "signals/qml/signalsviews.h"
#include "ui/uikit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelMorningPlugin)

namespace mivel::morning {

void prepareMorningViews(QQmlEngine &engine, const TripViewServices &trips)
{
    prepareUiKit(engine);
    prepareBriefViews(engine);
    prepareHealthKit(engine);
    prepareMoneyViews(engine);
    prepareSignalViews(engine);
    prepareTripViews(engine, trips);
}

} // namespace mivel::morning
