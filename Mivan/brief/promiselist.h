#pragma once

// The dashboard's titled lists of promises (the life page's "Promises", the trips page's
// "Promises for your trips"): the promises of one area from the dashboard's list, in its order,
// one BriefPromiseRowModel each with no undo slot. A row is kept across lists by the promise's
// key, so a row settled here stays settled until the list drops its promise; a promise new to
// the list gets a new row. Main thread only.
//
//   brief::PromiseListModel life(brief::PromiseArea::Life, feed, page);
//   life.rows();   // told by rowsChanged when the dashboard's promises change

#include "brief/briefpromiserow.h"
#include "promises/briefpromise.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace mivel::brief {

// Where a list reads the dashboard's promises, hears that they changed, and settles its rows.
struct PromiseFeed {
    // The promises the dashboard holds now (the last 14 days, newest search), in their order.
    std::function<QList<Promise>()> promises;
    // Calls `changed` each time that list changes, while `receiver` lives.
    std::function<void(QObject *receiver, std::function<void()> changed)> watch;
    std::shared_ptr<PromiseMarks> marks; // required for rows; kept while a list lives
    // Another pass of the dashboard after a verdict.
    std::function<void()> reloadDashboard;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

// The promise rows by promise key, as a list keeps them between passes.
using KeyedPromiseRows = QList<std::pair<QString, QPointer<BriefPromiseRowModel>>>;

// The rows for `promises`, one per key in their order: the row `kept` holds for a key is taken
// over as it is (taken out of `kept`), the others are made with `services` as children of
// `parent`; without marks in `services` no row is made. The rows left in `kept` are deleted later.
[[nodiscard]] KeyedPromiseRows keepPromiseRows(KeyedPromiseRows &kept, const QList<Promise> &promises,
                                               const BriefPromiseRowServices &services, QObject *parent);

class PromiseListModel final : public QObject
{
    Q_OBJECT
    // The rows (BriefPromiseRowModel), in the dashboard's order.
    Q_PROPERTY(QList<QObject *> rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)

public:
    // The promises whose resolved area is `area` (one without an area: life for a chat app or a
    // chat web client's link, else work; never trip).
    PromiseListModel(PromiseArea area, PromiseFeed feed, QObject *parent = nullptr);

    [[nodiscard]] QList<QObject *> rows() const;
    [[nodiscard]] int count() const { return int(m_rows.size()); }
    // Reads the feed again; tells rowsChanged only when the rows changed.
    void update();

Q_SIGNALS:
    void rowsChanged();

private:
    PromiseArea m_area;
    PromiseFeed m_feed;
    KeyedPromiseRows m_rows;
};

} // namespace mivel::brief
