#pragma once

// The logic of the trip views, one model per view. Each is made in QML from a trip's value (the
// chat card's payload, `tripValue`) and the moment `now` its view's timer sets; it writes what
// the view draws into `view`, a map that notifies only when something in it changed.

#include "trips/trip.h"
#include "trips/tripviews.h"

#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;

namespace mivel {

// The lookups the views made on `engine` read (prepareTripViews leaves them there).
void provideTripLookups(QQmlEngine &engine, TripLookups lookups);
[[nodiscard]] TripLookups tripLookupsOf(const QQmlEngine *engine);

class TripViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QDateTime now READ now WRITE setNow NOTIFY nowChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap view READ view NOTIFY viewChanged)
    QML_ANONYMOUS

public:
    explicit TripViewModel(QObject *parent = nullptr);

    [[nodiscard]] QVariant value() const { return m_value; }
    void setValue(const QVariant &value);
    [[nodiscard]] QDateTime now() const { return m_now; }
    void setNow(const QDateTime &now);
    [[nodiscard]] bool valid() const { return m_trip.has_value(); }
    [[nodiscard]] QVariantMap view() const { return m_view; }
    // Where stays and the airport setting come from (QML: the engine's, at completion).
    void setLookups(TripLookups lookups);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void valueChanged();
    void nowChanged();
    void viewChanged();

protected:
    // The view of `trip` at `now`.
    [[nodiscard]] virtual QVariantMap build(const Trip &trip, const QDateTime &now) const = 0;
    void rebuild();
    [[nodiscard]] std::optional<QString> stayName(const Trip &trip) const;
    [[nodiscard]] int airportMinutes(const Trip &trip) const;
    // The trip's stored packing list as its JSON map ({} for none).
    [[nodiscard]] QVariantMap packing(const Trip &trip) const;
    // The trip in its stored JSON form (the keys of "mail-trips.json").
    [[nodiscard]] static QVariantMap storedTrip(const Trip &trip);
    [[nodiscard]] const std::optional<Trip> &trip() const { return m_trip; }

private:
    QVariant m_value;
    QDateTime m_now;
    std::optional<Trip> m_trip;
    TripLookups m_lookups;
    QVariantMap m_view;
};

// The trip card (full, or `compact` for the morning window): its header, progress block, facts
// and leave-by line.
class TripCardModel : public TripViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY compactChanged)
public:
    using TripViewModel::TripViewModel;
    [[nodiscard]] bool compact() const { return m_compact; }
    void setCompact(bool compact);
Q_SIGNALS:
    void compactChanged();

protected:
    [[nodiscard]] QVariantMap build(const Trip &trip, const QDateTime &now) const override;

private:
    bool m_compact = false;
};

// The day of travel: the header date, the gate, seat and terminal pills and the steps marked
// done, next or later. `leave`: when to leave home (invalid: not known).
class TripJourneyModel : public TripViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime leave READ leave WRITE setLeave NOTIFY leaveChanged)
public:
    using TripViewModel::TripViewModel;
    [[nodiscard]] QDateTime leave() const { return m_leave; }
    void setLeave(const QDateTime &leave);
    // The card's width in a container `width` wide: (min(width, 1260) − 96) / 3, at least 380.
    Q_INVOKABLE [[nodiscard]] static double cardWidth(double width);
Q_SIGNALS:
    void leaveChanged();

protected:
    [[nodiscard]] QVariantMap build(const Trip &trip, const QDateTime &now) const override;

private:
    QDateTime m_leave;
};

// The trip pass's route band: each end's place, time and day or city, and between them the
// progress line with its text (`middle`: the share done or the travel time; empty for none).
// `progress` is the caller's, as the pass takes it.
class RouteRowModel : public TripViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hero READ hero WRITE setHero NOTIFY heroChanged)
public:
    using TripViewModel::TripViewModel;
    [[nodiscard]] bool hero() const { return m_hero; }
    void setHero(bool hero);
Q_SIGNALS:
    void heroChanged();

protected:
    [[nodiscard]] QVariantMap build(const Trip &trip, const QDateTime &now) const override;

private:
    bool m_hero = false;
};

// The flight map: the map framed on the two airports with the great circle between them, or the
// drawn arc when an airport isn't known or `flat` asks for it; the route header over either.
class FlightMapModel : public TripViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool flat READ flat WRITE setFlat NOTIFY flatChanged)
public:
    using TripViewModel::TripViewModel;
    [[nodiscard]] bool flat() const { return m_flat; }
    void setFlat(bool flat);
    // The map's marks in a view `width` by `height`: the camera rectangle fitted inside it;
    // "from", "to" (points), "line" (the great circle, points), "land" (the land outlines in
    // view, each a closed list of points) and "lakes" (the inland seas in view, drawn over the
    // land). Empty when the map isn't shown.
    Q_INVOKABLE [[nodiscard]] QVariantMap mapMarks(double width, double height) const;
Q_SIGNALS:
    void flatChanged();

protected:
    [[nodiscard]] QVariantMap build(const Trip &trip, const QDateTime &now) const override;

private:
    bool m_flat = false;
};

} // namespace mivel
