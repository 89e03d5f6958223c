#include "promises/qml/promiseviews.h"

#include "signals/qml/signalsviews.h"
#include "ui/uikit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The card is a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelPromisesPlugin)

namespace mivel {

void preparePromiseViews(QQmlEngine &engine)
{
    prepareUiKit(engine);
    prepareSignalViews(engine); // the card's why view and not-right menu
}

} // namespace mivel
