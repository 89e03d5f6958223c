#include "brief/promiselist.h"

#include <algorithm>

namespace mivel::brief {

KeyedPromiseRows keepPromiseRows(KeyedPromiseRows &kept, const QList<Promise> &promises,
                                 const BriefPromiseRowServices &services, QObject *parent)
{
    KeyedPromiseRows rows;
    for (const Promise &p : promises) {
        const QString key = promiseKey(p.text, p.to);
        if (std::ranges::any_of(rows, [&](const auto &r) { return r.first == key; }))
            continue;
        auto held = std::ranges::find_if(kept, [&](const auto &r) { return r.first == key && r.second; });
        if (held != kept.end()) {
            rows << *held;
            kept.erase(held);
            continue;
        }
        if (!services.marks)
            continue;
        rows << std::pair{key, QPointer<BriefPromiseRowModel>(new BriefPromiseRowModel(p, services, parent))};
    }
    for (auto &[key, row] : kept)
        if (row)
            row->deleteLater();
    kept.clear();
    return rows;
}

PromiseListModel::PromiseListModel(PromiseArea area, PromiseFeed feed, QObject *parent)
    : QObject(parent)
    , m_area(area)
    , m_feed(std::move(feed))
{
    if (m_feed.watch)
        m_feed.watch(this, [this] { update(); });
    update();
}

QList<QObject *> PromiseListModel::rows() const
{
    QList<QObject *> out;
    for (const auto &[key, row] : m_rows)
        if (row)
            out << row.data();
    return out;
}

void PromiseListModel::update()
{
    QList<Promise> mine;
    if (m_feed.promises)
        for (const Promise &p : m_feed.promises())
            if (p.resolvedArea() == m_area)
                mine << p;
    const QList<QObject *> before = rows();
    BriefPromiseRowServices services;
    services.marks = m_feed.marks.get();
    services.reloadDashboard = m_feed.reloadDashboard;
    services.now = m_feed.now;
    m_rows = keepPromiseRows(m_rows, mine, services, this);
    if (rows() != before)
        Q_EMIT rowsChanged();
}

} // namespace mivel::brief
