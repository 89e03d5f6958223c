#include "brief/qml/briefviews.h"

#include "ui/uikit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelBriefPlugin)

namespace mivel {

void prepareBriefViews(QQmlEngine &engine)
{
    prepareUiKit(engine);
}

} // namespace mivel
