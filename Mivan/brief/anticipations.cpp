#include "brief/anticipations.h"

#include "app/settingsstore.h"

namespace mivel {

QString Anticipations::name(Kind kind)
{
    switch (kind) {
    case Kind::Meetings:
        return QStringLiteral("meetings");
    case Kind::Downloads:
        return QStringLiteral("downloads");
    case Kind::DiskSpace:
        return QStringLiteral("diskSpace");
    }
    return {};
}

QString Anticipations::key(Kind kind)
{
    return QStringLiteral("pro.ant.") + name(kind);
}

bool Anticipations::isOn(const SettingsStore &settings, Kind kind)
{
    if (settings.stringValue(QLatin1String(kAutonomyKey)) == QLatin1String("off"))
        return false;
    return settings.storedBool(key(kind), kind != Kind::Downloads);
}

void Anticipations::setOn(SettingsStore &settings, Kind kind, bool on)
{
    settings.setValue(key(kind), on);
}

} // namespace mivel
