#include "dashboard/palette/palettekit.h"

#include "ui/uikit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The view is a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelDashboardPalettePlugin)

namespace mivel {

void preparePaletteKit(QQmlEngine &engine)
{
    prepareUiKit(engine);
}

} // namespace mivel
