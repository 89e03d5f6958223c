#pragma once

// SideChats.shared for the views: the app's one side chat, which the dashboard hands to its
// drawer, scrim and keys ("side: SideChats.shared").

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class SideChatsQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SideChats)
    QML_SINGLETON
    Q_PROPERTY(QObject *shared READ shared CONSTANT)

public:
    using QObject::QObject;
    [[nodiscard]] QObject *shared() const;
};

} // namespace mivel
