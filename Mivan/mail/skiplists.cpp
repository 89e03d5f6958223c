#include "mail/skiplists.h"

#include "app/settingsstore.h"

namespace mivel::skiplist {

QStringList read(const SettingsStore &settings, const QString &key)
{
    const std::optional<QVariant> value = settings.object(key);
    if (!value || (value->typeId() != QMetaType::QVariantList && value->typeId() != QMetaType::QStringList))
        return {};
    QStringList entries;
    for (const QVariant &item : value->toList()) {
        if (item.typeId() == QMetaType::QString)
            entries << item.toString();
    }
    return entries;
}

bool included(const SettingsStore &settings, const QString &key, const QString &entry)
{
    return !read(settings, key).contains(entry);
}

void setIncluded(SettingsStore &settings, const QString &key, const QString &entry, bool on)
{
    QStringList entries = read(settings, key);
    entries.removeAll(entry);
    if (!on)
        entries << entry;
    settings.setValue(key, entries);
}

} // namespace mivel::skiplist
