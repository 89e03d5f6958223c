#include "intake/qml/intakeviews.h"

#include "health/qml/healthviews.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelIntakePlugin)

namespace mivel {

void prepareIntakeViews(QQmlEngine &engine)
{
    prepareHealthKit(engine);
}

} // namespace mivel
