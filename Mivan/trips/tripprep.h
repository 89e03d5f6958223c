#pragma once

// What the trip preparation row reads, in one place the trips area fills: the settings, the
// upcoming trips, the packing lists, the visa answers, the user's documents, the forecast
// fetch and the way a link is opened. The views and the trip reminders share it.

#include "trips/jetlag.h"
#include "trips/tripautopilot.h"
#include "trips/visacheck.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace mivel {

class SettingsStore;

struct TripPreparation {
    SettingsStore *settings = nullptr;
    // The upcoming trips of the next 60 days (the gathering's cache answers most calls).
    std::function<QCoro::Task<QList<Trip>>(QDateTime now)> upcoming;
    TripAutopilot::PackingStore *packing = nullptr;
    // Said on every packing list while the lists' file couldn't be read (openPackingStore).
    QString packingNote;
    std::shared_ptr<VisaCheck::Stores> visas;
    TravelDocuments documents;
    TripAutopilot::ForecastFetch fetch;
    std::shared_ptr<QHash<QString, QDateTime>> failedForecasts = std::make_shared<QHash<QString, QDateTime>>();
    // Opens an https page in the user's browser; anything else is refused before it gets here.
    std::function<void(const QUrl &url)> open;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    // The user's usual bedtime and sleep from their recorded days (the health area's; none: the
    // jet-lag plan starts from 11 pm and 8 hours).
    std::function<JetLag::UsualSleep()> usualSleep;

    [[nodiscard]] bool tripsOn() const;
    [[nodiscard]] bool visaCheckOn() const;
    [[nodiscard]] bool weatherOn() const;
    [[nodiscard]] QString passportSetting() const;
    [[nodiscard]] TripAutopilot::Home home() const;
    [[nodiscard]] QList<TravelDocument> documentList() const;
    [[nodiscard]] TripAutopilot::PackingSources packingSources() const;
    [[nodiscard]] VisaCheck::Known known() const;
    // The entry answer a reminder tells: a stored need of a visa or an authorisation.
    [[nodiscard]] std::optional<TripAutopilot::EntryNeed> entryNeed(const Trip &trip, const QList<Trip> &all) const;
    // Opens `url` when it is an https address with a host; false otherwise.
    bool openPage(const QUrl &url) const;
};

// The settings that name the forecast service's address: "trips.forecastHost", an https address.
inline constexpr auto kForecastHostKey = "trips.forecastHost";

} // namespace mivel
