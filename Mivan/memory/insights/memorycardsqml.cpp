#include "memory/insights/memorycardsqml.h"

#include "agent/qml/cardviews.h"
#include "ui/uikit.h"

#include <QQmlEngine>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

// The cards are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelMemoryPlugin)

namespace mivel {

void prepareMemoryCards(QQmlEngine &engine)
{
    prepareUiKit(engine);
}

void registerMemoryCardViews()
{
    CardViews::registerView(QStringLiteral("memoryHits"),
                            QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Memory/MemoryHitsCard.qml")), prepareMemoryCards);
    CardViews::registerView(QStringLiteral("timeline"),
                            QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Memory/TimelineCard.qml")), prepareMemoryCards);
}

} // namespace mivel
