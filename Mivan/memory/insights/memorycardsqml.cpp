#include "memory/insights/memorycardsqml.h"

#include "agent/qml/cardviews.h"
#include "memory/insights/memorychatcards.h"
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
    CardViews::registerView(QString(memorycards::kHitsKind),
                            QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Memory/MemoryHitsCard.qml")), prepareMemoryCards,
                            memorycards::hitsSummary);
    CardViews::registerView(QString(memorycards::kTimelineKind),
                            QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Memory/TimelineCard.qml")), prepareMemoryCards,
                            memorycards::timelineSummary);
}

} // namespace mivel
