#include "trips/tripviews.h"

#include "ui/uikit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelTripsPlugin)

namespace mivel {

void prepareTripViews(QQmlEngine &engine)
{
    prepareUiKit(engine); // the symbols, the glass and the theme
}

} // namespace mivel
