#include "agent/qml/storagecardmodel.h"

#include "agent/chat/cardtext.h"

namespace mivel {

StorageCardModel::StorageCardModel(QObject *parent)
    : QObject(parent)
{
}

void StorageCardModel::setStorage(const QVariantMap &storage)
{
    if (storage == m_storage)
        return;
    m_storage = storage;
    Q_EMIT changed();
}

qint64 StorageCardModel::total() const
{
    return m_storage.value(QStringLiteral("total")).toLongLong();
}

qint64 StorageCardModel::available() const
{
    return m_storage.value(QStringLiteral("available")).toLongLong();
}

QString StorageCardModel::volume() const
{
    return m_storage.value(QStringLiteral("volume")).toString();
}

QString StorageCardModel::freeText() const
{
    return cardtext::storageFreeText(total(), available());
}

double StorageCardModel::fraction() const
{
    return cardtext::storageFraction(total(), available());
}

bool StorageCardModel::nearlyFull() const
{
    return cardtext::storageIsNearlyFull(fraction());
}

} // namespace mivel
