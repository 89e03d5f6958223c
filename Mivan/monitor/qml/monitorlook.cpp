#include "monitor/qml/monitorlook.h"

#include "app/colour.h"
#include "ui/graphite.h"

namespace mivel {

QColor MonitorLook::cpu()
{
    static const QColor colour = Color::fromHex(QStringLiteral("#0EA5E9"));
    return colour;
}

QColor MonitorLook::memory() { return Color::accentViolet(); }

QColor MonitorLook::gpu()
{
    static const QColor colour = Color::fromHex(QStringLiteral("#EC4899"));
    return colour;
}

QColor MonitorLook::network()
{
    static const QColor colour = Color::fromHex(QStringLiteral("#14B8A6"));
    return colour;
}

QColor MonitorLook::disk() { return Graphite::amber(); }

} // namespace mivel
