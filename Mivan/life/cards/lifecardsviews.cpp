#include "life/cards/lifecardsviews.h"

#include "health/qml/healthviews.h"
#include "ui/uikit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The cards are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelLifeCardsPlugin)

namespace mivel {

void prepareLifeCards(QQmlEngine &engine)
{
    prepareUiKit(engine);
    prepareHealthKit(engine); // the coming-up card sits on the health card
}

} // namespace mivel
