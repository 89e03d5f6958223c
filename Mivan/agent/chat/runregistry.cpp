#include "agent/chat/runregistry.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QUuid>

namespace mivel {

QString RunRegistry::newRunToken()
{
    // QRandomGenerator::system() reads the operating system's cryptographic source (getrandom).
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QByteArray bytes(reinterpret_cast<const char *>(words), sizeof(words));
    bytes[6] = char((quint8(bytes[6]) & 0x0F) | 0x40); // version 4
    bytes[8] = char((quint8(bytes[8]) & 0x3F) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toUpper();
}

void RunRegistry::add(const QString &token, ToolContextPtr context)
{
    m_runs.update([&](auto &runs) { runs.insert(token, std::move(context)); });
}

ToolContextPtr RunRegistry::context(const QString &token) const
{
    const QHash<QString, ToolContextPtr> runs = m_runs.get();
    return runs.value(token);
}

void RunRegistry::remove(const QString &token)
{
    m_runs.update([&](auto &runs) { runs.remove(token); });
}

qsizetype RunRegistry::count() const
{
    return m_runs.read([](const auto &runs) { return runs.size(); });
}

} // namespace mivel
