#include "life/homeaddress.h"

#include <QDir>
#include <QMutexLocker>

namespace mivel {

HomeAddressStore::HomeAddressStore(QString folder)
    : m_folder(std::move(folder))
{
}

HomeAddressStore::~HomeAddressStore() = default;

QString HomeAddressStore::file() const
{
    return QDir(m_folder).filePath(QStringLiteral("home.json"));
}

PrivateStore<QString> &HomeAddressStore::store() const
{
    QMutexLocker locker(&m_making);
    if (!m_store)
        m_store = std::make_unique<PrivateStore<QString>>(file(), QString());
    return *m_store;
}

QString HomeAddressStore::address() const
{
    return store().value();
}

std::expected<void, QString> HomeAddressStore::setAddress(const QString &address)
{
    auto &kept = store();
    kept.setValue(address);
    return kept.save();
}

} // namespace mivel
