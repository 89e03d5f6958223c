#include "memory/insights/memorycardsqml.h"

#include "ui/uikit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The cards are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelMemoryPlugin)

namespace mivel {

void prepareMemoryCards(QQmlEngine &engine)
{
    prepareUiKit(engine);
}

} // namespace mivel
