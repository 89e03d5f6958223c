#pragma once

// What tool owners outside the catalogue's own texts build their tools with.

#include "agent/tools/toolcatalogue.h"

#include <QJsonObject>
#include <QString>

namespace mivel {

// `name`'s risk and read-only flag as the catalogue lists them, beside its owner's own
// description; a name the catalogue doesn't list is safe and not read-only (its check fails it).
[[nodiscard]] inline ToolTraits listedTraits(const char *name, const char16_t *description)
{
    const QString key = QString::fromLatin1(name);
    ToolTraits traits{key, QString::fromUtf16(description), Risk::Safe, false};
    if (const auto entry = ToolCatalogue::entry(key)) {
        traits.risk = entry->risk;
        traits.readOnly = entry->readOnly;
    }
    return traits;
}

// A schema property of JSON type `type`, with its description when there is one.
[[nodiscard]] inline QJsonObject typedProperty(const char *type, const QString &description = {})
{
    QJsonObject property{{QStringLiteral("type"), QLatin1String(type)}};
    if (!description.isEmpty())
        property.insert(QStringLiteral("description"), description);
    return property;
}

} // namespace mivel
