#include "agent/sidechat/qml/sidechatkit.h"

#include "ui/uikit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are static QML plugins: importing them here registers them with every engine.
Q_IMPORT_QML_PLUGIN(Mivel_SideChatPlugin)
Q_IMPORT_QML_PLUGIN(MivelPanelPlugin)
Q_IMPORT_QML_PLUGIN(Mivel_AgentPlugin)

namespace mivel {

void prepareSideChat(QQmlEngine &engine)
{
    prepareUiKit(engine);
    // The drawer is dark glass: the panel's views it shows (the answers) take the dark look too,
    // whatever the desktop's appearance, so their text is light on it.
    useDarkLook(engine);
}

} // namespace mivel
