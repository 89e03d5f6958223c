#include "platform/powersupply.h"

#include <QDir>
#include <QFile>

namespace mivel {
namespace {

QString attribute(const QString &folder, const char *name)
{
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.read(64)).trimmed();
}

} // namespace

bool onBatteryPower(const QString &powerSupplyFolder)
{
    const QDir root(powerSupplyFolder);
    bool discharging = false;
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QString folder = root.filePath(name);
        const QString type = attribute(folder, "type");
        if (type == QLatin1String("Battery")) {
            if (attribute(folder, "status") == QLatin1String("Discharging"))
                discharging = true;
        } else if (type == QLatin1String("Mains") || type.startsWith(QLatin1String("USB"))) {
            if (attribute(folder, "online") == QLatin1String("1"))
                return false;
        }
    }
    return discharging;
}

} // namespace mivel
