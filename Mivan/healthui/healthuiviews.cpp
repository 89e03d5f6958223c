#include "healthui/healthuiviews.h"

#include "ui/uikit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelHealthAreaPlugin)

namespace mivel::health {

void prepareHealthAreaViews(QQmlEngine &engine)
{
    prepareUiKit(engine);
}

} // namespace mivel::health
