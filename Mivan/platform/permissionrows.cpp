#include "platform/permissionrows.h"

#include "platform/accessibilitystatus.h"

#include <QVariantMap>

namespace mivel {

QVariantList permissionRows(const PermissionSources &sources)
{
    QVariantList rows;
    if (sources.accessibility) {
        const bool on = sources.accessibility->enabled();
        rows << QVariantMap{
            {QStringLiteral("id"), QStringLiteral("accessibility")},
            {QStringLiteral("title"), QStringLiteral("Accessibility bus (AT-SPI)")},
            {QStringLiteral("detail"), QStringLiteral("Window titles and open documents of other apps")},
            {QStringLiteral("granted"), on},
            {QStringLiteral("note"),
             on ? QStringLiteral("On for this session: apps tell Mivel what their windows show, as they tell a "
                                 "screen reader.")
                : QStringLiteral("Off on this desktop. Turn On switches the desktop\u2019s accessibility bus on for "
                                 "this session, as a screen reader does; apps opened before may need reopening.")},
            {QStringLiteral("action"), on ? QString() : QStringLiteral("Turn On")}};
    }
    if (sources.screenAllowed) {
        const bool on = sources.screenAllowed();
        QString note;
        QString action;
        if (on) {
            note = QStringLiteral("This desktop lets every app read the screen (X11), so there is nothing to allow.");
        } else if (sources.requestScreen) {
            note = QStringLiteral("Allow asks the desktop\u2019s screen-sharing portal, which shows its own prompt.");
            action = QStringLiteral("Allow\u2026");
        } else {
            note = QStringLiteral("This desktop doesn\u2019t let Mivel read the screen.");
        }
        rows << QVariantMap{{QStringLiteral("id"), QStringLiteral("screen")},
                            {QStringLiteral("title"), QStringLiteral("Screen contents")},
                            {QStringLiteral("detail"), QStringLiteral("Reading the text on screen")},
                            {QStringLiteral("granted"), on},
                            {QStringLiteral("note"), note},
                            {QStringLiteral("action"), action}};
    }
    return rows;
}

void askPermission(const PermissionSources &sources, const QString &id)
{
    if (id == QLatin1String("accessibility")) {
        if (sources.accessibility)
            sources.accessibility->requestEnable();
    } else if (id == QLatin1String("screen")) {
        if (sources.requestScreen)
            sources.requestScreen();
    }
}

} // namespace mivel
