#include "signals/qml/signalsviews.h"

#include "ui/uikit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelSignalsPlugin)

namespace mivel {

void prepareSignalViews(QQmlEngine &engine)
{
    prepareUiKit(engine);
}

} // namespace mivel
