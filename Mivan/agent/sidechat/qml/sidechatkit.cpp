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
}

} // namespace mivel
