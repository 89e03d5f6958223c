#include "money/qml/moneyviews.h"

#include "ui/uikit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelMoneyPlugin)

namespace mivel {

void prepareMoneyViews(QQmlEngine &engine)
{
    prepareUiKit(engine); // the subscription card draws the kit's symbols
}

} // namespace mivel
