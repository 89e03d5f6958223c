#include "healthui/healthuiviews.h"

#include "dashboard/dashboardkit.h"
#include "food/qml/foodviews.h"
#include "health/qml/healthviews.h"
#include "insightviews/insightviews.h"
#include "intake/qml/intakeviews.h"
#include "ui/uikit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelHealthAreaPlugin)

namespace mivel::health {

void prepareHealthAreaViews(QQmlEngine &engine)
{
    prepareUiKit(engine);
    // The follow-ups card draws with the health page kit (Mivel.Health).
    prepareHealthKit(engine);
}

void prepareHealthPage(QQmlEngine &engine)
{
    prepareDashboardKit(engine);
    prepareHealthAreaViews(engine);
    // The food section's tiles open the meal card (Mivel.Food).
    food::prepareFoodViews(engine);
    // The insights section and its cards (Mivel.Insights).
    ::mivel::insights::prepareInsightViews(engine);
    // The drop overlay's reading card and drop target (Mivel.Intake).
    prepareIntakeViews(engine);
}

} // namespace mivel::health
