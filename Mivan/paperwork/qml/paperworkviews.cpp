#include "paperwork/qml/paperworkviews.h"

#include "intake/qml/intakeviews.h"
#include "money/qml/moneyviews.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelPaperworkPlugin)

namespace mivel {

void preparePaperworkViews(QQmlEngine &engine)
{
    prepareMoneyViews(engine); // the brand tiles and the kit's symbols and buttons
    prepareIntakeViews(engine); // the drop zone and the landing glow of the documents
}

} // namespace mivel
