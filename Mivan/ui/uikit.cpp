#include "ui/uikit.h"

#include "ui/applicationicons.h"
#include "ui/uiservices.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The kit is a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelUiPlugin)

namespace mivel {

void prepareUiKit(QQmlEngine &engine)
{
    // Where the kit's module (qmldir, views, pictures) lives in the resources. Qt 6.5 and later
    // search it by default; 6.4 doesn't.
    const QString path = QStringLiteral("qrc:/qt/qml");
    if (!engine.importPathList().contains(path))
        engine.addImportPath(path);
    // The installed applications' icons are read in the background before a view needs one.
    if (ApplicationIcons *icons = UiServices::instance().applicationIcons())
        icons->refresh();
}

} // namespace mivel
