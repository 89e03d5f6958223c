#include "agent/sidechat/qml/sidechatsqml.h"

#include "agent/sidechat/sidechat.h"

#include <QQmlEngine>

namespace mivel {

QObject *SideChatsQml::shared() const
{
    SideChat &side = SideChat::shared();
    // It outlives every engine: QML must never collect it.
    QQmlEngine::setObjectOwnership(&side, QQmlEngine::CppOwnership);
    return &side;
}

} // namespace mivel
