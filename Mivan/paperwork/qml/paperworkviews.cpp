#include "paperwork/qml/paperworkviews.h"

#include "intake/qml/intakeviews.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelPaperworkPlugin)

namespace mivel {

void preparePaperworkViews(QQmlEngine &engine)
{
    prepareIntakeViews(engine);
}

} // namespace mivel
