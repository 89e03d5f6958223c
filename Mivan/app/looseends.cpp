#include "app/looseends.h"

#include <algorithm>

namespace mivel {

LooseEndStore::LooseEndStore(const QString &folder, const QDateTime &loadedAt)
    : m_open(folder + QStringLiteral("/loose-ends.json"), {})
    , m_done(folder + QStringLiteral("/loose-ends-done.json"), {})
{
    // Aged once, as loaded: a list last collected weeks ago doesn't stand as today's. Only the
    // list in memory; the file is written at the next change.
    const QSet<QString> done = doneKeys();
    const QDateTime oldest = loadedAt.addSecs(-kKeptSeconds);
    QList<LooseEnd> kept = m_open.value();
    const qsizetype before = kept.size();
    kept.removeIf([&](const LooseEnd &end) { return !(end.received >= oldest) || done.contains(end.id); });
    if (kept.size() != before)
        m_open.setValue(kept);
}

QDateTime LooseEndStore::lastRefresh() const
{
    QMutexLocker locker(&m_lock);
    return m_lastRefresh;
}

void LooseEndStore::noteRefreshed(const QDateTime &at)
{
    QMutexLocker locker(&m_lock);
    m_lastRefresh = at;
}

void LooseEndStore::useRefresh(Refresh refresh)
{
    QMutexLocker locker(&m_lock);
    m_refresh = std::move(refresh);
}

LooseEndStore::Refresh LooseEndStore::refresher() const
{
    QMutexLocker locker(&m_lock);
    return m_refresh;
}

QList<LooseEnd> LooseEndStore::open() const
{
    return m_open.value();
}

std::expected<void, QString> LooseEndStore::saveAll(const QList<LooseEnd> &ends)
{
    m_open.setValue(ends);
    return m_open.save();
}

QSet<QString> LooseEndStore::doneKeys() const
{
    return m_done.read([](const QStringList &keys) { return QSet<QString>(keys.begin(), keys.end()); });
}

std::expected<void, QString> LooseEndStore::close(const QString &key)
{
    m_done.modify([&](QStringList &keys) {
        keys.removeAll(key);
        keys.push_back(key);
        if (keys.size() > kMostDone)
            keys.remove(0, keys.size() - kMostDone);
    });
    auto saved = m_done.save();
    const bool wasOpen = m_open.read([&](const QList<LooseEnd> &ends) {
        return std::any_of(ends.begin(), ends.end(), [&](const LooseEnd &end) { return end.id == key; });
    });
    if (!wasOpen)
        return saved;
    m_open.modify([&](QList<LooseEnd> &ends) { ends.removeIf([&](const LooseEnd &end) { return end.id == key; }); });
    auto savedOpen = m_open.save();
    if (!saved)
        return saved;
    return savedOpen;
}

std::expected<void, QString> LooseEndStore::reopen(const LooseEnd &end)
{
    m_done.modify([&](QStringList &keys) { keys.removeAll(end.id); });
    auto saved = m_done.save();
    const bool added = m_open.modify([&](QList<LooseEnd> &ends) {
        if (std::any_of(ends.begin(), ends.end(), [&](const LooseEnd &e) { return e.id == end.id; }))
            return false;
        ends.append(end);
        std::stable_sort(ends.begin(), ends.end(),
                         [](const LooseEnd &a, const LooseEnd &b) { return a.received > b.received; });
        return true;
    });
    if (!added)
        return saved;
    auto savedOpen = m_open.save();
    if (!saved)
        return saved;
    return savedOpen;
}

} // namespace mivel
