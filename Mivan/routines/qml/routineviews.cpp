#include "routines/qml/routineviews.h"

#include "ui/uikit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The page is a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelRoutinesPlugin)

namespace mivel {

QUrl automationsPage()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Routines/AutomationsPage.qml"));
}

void prepareRoutineViews(QQmlEngine &engine)
{
    prepareUiKit(engine);
}

} // namespace mivel
