#pragma once

// The trip preparation row's facts for one trip: the entry requirement (visa pill), check-in
// (the time it opens, then a "Check in" button), the passport warnings, the destination's
// weather and the packing list. It loads them itself when the trip is set (again when the
// trip's id changes), from the services prepareTripViews was given, and keeps its last values.

#include "trips/jetlag.h"
#include "trips/tripautopilot.h"
#include "trips/visacheck.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace mivel {

struct TripPreparation;

class TripAutopilotRowModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The trip in its stored JSON form (Trip's keys; dates as seconds since 1970 or ISO text).
    Q_PROPERTY(QVariantMap trip READ trip WRITE setTrip NOTIFY tripChanged)
    // The stored packing list to start from ({} for none); follows every tick and rebuild.
    Q_PROPERTY(QVariantMap packing READ packing WRITE setPacking NOTIFY changed)
    Q_PROPERTY(bool visaShown READ visaShown NOTIFY changed)
    Q_PROPERTY(QString visaText READ visaText NOTIFY changed)
    Q_PROPERTY(QString visaSymbol READ visaSymbol NOTIFY changed)
    Q_PROPERTY(QColor visaTint READ visaTint NOTIFY changed)
    Q_PROPERTY(QString visaTooltip READ visaTooltip NOTIFY changed)
    // Why the entry answer shown isn't saved yet (VisaCheck::unsavedNote); empty mostly.
    Q_PROPERTY(QString visaUnsaved READ visaUnsaved NOTIFY changed)
    // "none", "soon" (the opening phrase) or "open" (the button).
    Q_PROPERTY(QString checkInState READ checkInState NOTIFY changed)
    Q_PROPERTY(QString checkInPhrase READ checkInPhrase NOTIFY changed)
    Q_PROPERTY(bool checkInEnabled READ checkInEnabled NOTIFY changed)
    Q_PROPERTY(QString passportText READ passportText NOTIFY changed)
    Q_PROPERTY(QString passportSymbol READ passportSymbol NOTIFY changed)
    Q_PROPERTY(QColor passportTint READ passportTint NOTIFY changed)
    Q_PROPERTY(bool whichPassport READ whichPassport NOTIFY changed)
    Q_PROPERTY(QString weatherText READ weatherText NOTIFY changed)
    Q_PROPERTY(bool packingShown READ packingShown NOTIFY changed)
    Q_PROPERTY(QString packingLabel READ packingLabel NOTIFY changed)
    Q_PROPERTY(QString packingTitle READ packingTitle NOTIFY changed)
    // Why earlier lists and their ticks are gone (the lists' file couldn't be read), and why the
    // last tick was taken back (it couldn't be saved); empty mostly.
    Q_PROPERTY(QString packingNote READ packingNote NOTIFY changed)
    // [{"id", "title", "checked"}], in order.
    Q_PROPERTY(QVariantList packingItems READ packingItems NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The jet-lag pill (JetLag::pill): shown for a flight less than a week away across three or
    // more hours; empty otherwise.
    Q_PROPERTY(QVariantMap jetLag READ jetLag NOTIFY changed)
    // The neutral, weather and ticked tints of the views.
    Q_PROPERTY(QColor neutralTint READ neutralTint CONSTANT)
    Q_PROPERTY(QColor weatherTint READ weatherTint CONSTANT)
    Q_PROPERTY(QColor doneTint READ doneTint CONSTANT)
public:
    explicit TripAutopilotRowModel(QObject *parent = nullptr);
    ~TripAutopilotRowModel() override;

    // The services every row reads (the trips area's); without them a row loads nothing.
    static void setServices(const TripPreparation *services);

    [[nodiscard]] QVariantMap trip() const { return m_tripMap; }
    void setTrip(const QVariantMap &trip);
    [[nodiscard]] QVariantMap packing() const;
    void setPacking(const QVariantMap &packing);

    // For C++ callers and tests.
    void setTripValue(const Trip &trip);
    [[nodiscard]] const std::optional<Trip> &tripValue() const { return m_trip; }
    [[nodiscard]] const std::optional<TripAutopilot::Packing> &packingValue() const { return m_packing; }
    [[nodiscard]] const std::optional<TripAutopilot::PassportCheck> &passport() const { return m_passport; }

    [[nodiscard]] bool visaShown() const { return m_visa.has_value(); }
    [[nodiscard]] QString visaText() const;
    [[nodiscard]] QString visaSymbol() const;
    [[nodiscard]] QColor visaTint() const;
    [[nodiscard]] QString visaTooltip() const;
    [[nodiscard]] QString visaUnsaved() const;
    [[nodiscard]] QString checkInState() const;
    [[nodiscard]] QString checkInPhrase() const;
    [[nodiscard]] bool checkInEnabled() const;
    [[nodiscard]] QString passportText() const;
    [[nodiscard]] QString passportSymbol() const;
    [[nodiscard]] QColor passportTint() const;
    [[nodiscard]] bool whichPassport() const { return m_whichPassport; }
    [[nodiscard]] QString weatherText() const;
    [[nodiscard]] bool packingShown() const { return m_packing.has_value(); }
    [[nodiscard]] QString packingLabel() const;
    [[nodiscard]] QString packingTitle() const;
    [[nodiscard]] QString packingNote() const;
    [[nodiscard]] QVariantList packingItems() const;
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] QVariantMap jetLag() const;
    [[nodiscard]] QColor neutralTint() const;
    [[nodiscard]] QColor weatherTint() const;
    [[nodiscard]] QColor doneTint() const;

    // Loads the row's facts again (the row calls it when it appears).
    Q_INVOKABLE void load();
    // Opens the airline's check-in page (an https page; nothing otherwise).
    Q_INVOKABLE void checkIn();
    // Opens the visa answer's official page (an https page with a host; nothing otherwise).
    Q_INVOKABLE void openVisaPage();
    // Ticks or unticks a line of the packing list and saves it at once.
    Q_INVOKABLE void toggle(const QString &itemId);
    // The check-in state is worked out again (the row's clock calls it each minute).
    Q_INVOKABLE void refreshClock() { Q_EMIT changed(); }

    // The look of a visa answer: symbol and hex tint of its need.
    [[nodiscard]] static std::pair<QString, QString> visaLook(VisaCheck::Need need);
    [[nodiscard]] static QString tooltip(const VisaCheck::Question &question, const VisaCheck::Answer &answer);

Q_SIGNALS:
    void tripChanged();
    void changed();
    // A load ran to its end (tests wait for it).
    void loaded();

private:
    friend struct RowLoad;
    [[nodiscard]] QDateTime now() const;

    QVariantMap m_tripMap;
    std::optional<Trip> m_trip;
    std::optional<TripAutopilot::Packing> m_packing;
    std::optional<TripAutopilot::PassportCheck> m_passport;
    std::optional<std::pair<VisaCheck::Question, VisaCheck::Answer>> m_visa;
    QString m_tickProblem; // the last tick couldn't be saved: why
    bool m_whichPassport = false;
    bool m_loading = false;
    quint64 m_generation = 0;
};

} // namespace mivel
