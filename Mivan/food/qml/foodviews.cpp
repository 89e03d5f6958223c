#include "food/qml/foodviews.h"

#include "ui/uikit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The card is a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelFoodPlugin)

namespace mivel::food {

void prepareFoodViews(QQmlEngine &engine)
{
    prepareUiKit(engine);
}

} // namespace mivel::food
