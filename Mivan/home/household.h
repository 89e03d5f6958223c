#pragma once

// The two household cards of the home page: "To look after" (the home upkeep jobs due first,
// each with Done, or while none is followed the region's home jobs with Follow) and "Coming to
// the door" (up to two parcels on their way, with a status and how far along they are). The
// cards read and change what the paperwork keeps through the sources the root hands the home
// area; a card whose source is missing is left out.

#include "paperwork/order.h"
#include "paperwork/upkeep.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QVariantList>

#include <expected>
#include <functional>
#include <vector>

namespace mivel {

struct HouseholdSources {
    // The upkeep store's items, and its two changes (each kept at once, or why not).
    std::function<QList<UpkeepItem>()> upkeep;
    std::function<std::expected<void, QString>(const upkeep::Template &, const QDateTime &)> follow;
    std::function<std::expected<void, QString>(const QUuid &, const QDateTime &)> markDone;
    // The home region the jobs are reckoned in.
    std::function<QString()> region;
    // The open orders, today's arrivals first, and those arriving today.
    std::function<std::vector<Order>(const QDateTime &)> comingUp;
    std::function<std::vector<Order>(const QDateTime &)> arrivingToday;
    // Whether the life feature Orders is on; off, no parcel is shown (none: always on).
    std::function<bool()> ordersOn;

    [[nodiscard]] bool hasUpkeep() const { return upkeep && follow && markDone; }
    [[nodiscard]] bool hasParcels() const { return comingUp && arrivingToday; }
};

namespace Household {

struct UpkeepRow {
    QString id;      // the item's id, or the template's
    bool item = true; // false: a template to follow
    QString title;
    QString due;     // the due text, or how often a template comes round
    QColor colour;
    bool operator==(const UpkeepRow &) const = default;
};

struct UpkeepCard {
    QList<UpkeepRow> rows; // at most three items, or every home template
    QString more;          // "and 2 more"; empty with three items or fewer
    bool operator==(const UpkeepCard &) const = default;
};

struct ParcelRow {
    QString id;
    QString merchant;
    QString status;
    bool today = false;
    double progress = 0.08;
    bool operator==(const ParcelRow &) const = default;
};

// The items of area "home" exactly, in the store's order.
[[nodiscard]] QList<UpkeepItem> homeItems(const QList<UpkeepItem> &items);
// The card over those items: the three due first (no date: after every dated one, in store
// order), or the region's home templates when there are none.
[[nodiscard]] UpkeepCard upkeepCard(const QList<UpkeepItem> &homeItems, const QDateTime &now, const QString &region);
// "Arrives today", the eta's text, else the status's word.
[[nodiscard]] QString statusText(const Order &order, bool today, const QDateTime &now);
// How far along the bar is filled: a quarter per step from ordered to delivered, at least 0.08.
[[nodiscard]] double progress(const std::optional<Order::Status> &status);
// The first two parcels; `today` the ids of the shared list's orders arriving today.
[[nodiscard]] QList<ParcelRow> parcelRows(const std::vector<Order> &parcels, const QSet<QUuid> &today, const QDateTime &now);

} // namespace Household

// The cards' model, made with the page and the time it was drawn. The upkeep items are read then
// and again after each Follow or Done; the parcels are read then. Both are read again, at that
// moment, each time the page comes on screen (`read`), so a parcel shows only while Orders is on.
class HouseholdCards : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasUpkeep READ hasUpkeep CONSTANT)
    Q_PROPERTY(QVariantList upkeepRows READ upkeepRows NOTIFY changed)
    Q_PROPERTY(QString upkeepMore READ upkeepMore NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(QVariantList parcels READ parcels NOTIFY changed)

public:
    HouseholdCards(HouseholdSources sources, QDateTime now, QObject *parent = nullptr);

    [[nodiscard]] bool hasUpkeep() const { return m_sources.hasUpkeep(); }
    [[nodiscard]] const Household::UpkeepCard &upkeep() const { return m_upkeep; }
    [[nodiscard]] QVariantList upkeepRows() const;
    [[nodiscard]] QString upkeepMore() const { return m_upkeep.more; }
    [[nodiscard]] QString problem() const { return m_problem; }
    [[nodiscard]] const QList<Household::ParcelRow> &parcelRows() const { return m_parcels; }
    [[nodiscard]] QVariantList parcels() const;

    // Follow a template, Done an item (by its id); the card then shows the store as it is.
    Q_INVOKABLE void follow(const QString &templateId);
    Q_INVOKABLE void done(const QString &itemId);
    // Reads the upkeep items and the parcels again as of `now`.
    void read(const QDateTime &now);
    Q_INVOKABLE void read() { read(QDateTime::currentDateTime()); }

Q_SIGNALS:
    void changed();

private:
    void reload();
    void readParcels();
    [[nodiscard]] QString region() const;

    HouseholdSources m_sources;
    QDateTime m_now;
    Household::UpkeepCard m_upkeep;
    QList<Household::ParcelRow> m_parcels;
    QString m_problem;
};

} // namespace mivel
