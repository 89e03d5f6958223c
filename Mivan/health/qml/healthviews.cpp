#include "health/qml/healthviews.h"

#include "ui/uikit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The kit is a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelHealthPlugin)

namespace mivel {

void prepareHealthKit(QQmlEngine &engine)
{
    prepareUiKit(engine);
}

} // namespace mivel
