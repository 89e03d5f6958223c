#include "life/dropreading.h"

#include <QVariantList>

namespace mivel {

QVariantMap DropReading::toVariant() const
{
    QVariantMap map{{QStringLiteral("id"), id.toString(QUuid::WithoutBraces)},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("path"), path},
                    {QStringLiteral("started"), started},
                    {QStringLiteral("doing"), doing},
                    {QStringLiteral("noun"), noun}};
    if (found) {
        QVariantList rows;
        for (const Found &f : *found) {
            QVariantMap row{{QStringLiteral("id"), f.id},       {QStringLiteral("name"), f.name},
                            {QStringLiteral("value"), f.value}, {QStringLiteral("tint"), f.tint},
                            {QStringLiteral("alert"), f.alert}};
            if (f.change)
                row.insert(QStringLiteral("change"), *f.change);
            if (f.better)
                row.insert(QStringLiteral("better"), *f.better);
            rows << row;
        }
        map.insert(QStringLiteral("found"), rows);
    }
    if (summary)
        map.insert(QStringLiteral("summary"), *summary);
    if (foundAt)
        map.insert(QStringLiteral("foundAt"), *foundAt);
    if (failed)
        map.insert(QStringLiteral("failed"), *failed);
    return map;
}

} // namespace mivel
