#pragma once

// Trips as an area of the root: the trip store of trips read from mail ("mail-trips.json"),
// the hotel stays ("stays.json"), the gathering of upcoming trips from the calendar's bookings
// and the mail trips with its ten-minute cache, the "trips" feature of the mail readings, the
// flight_prices tool, the upcoming trips the memory tools' trips tool reads, the trip card that
// draws each trip the chat shows, and the boarding passes read from booking mails' files
// ("boarding-passes.json" and its folder).

#include "app/area.h"
#include "trips/passes/mailpasses.h"

#include <QString>

#include <functional>
#include <memory>

namespace mivel {

class BoardingPassStore;
class EventSource;
class ReadingStore;
class SettingsStore;
class Stays;
class TripGathering;
class TripSource;
class TripStore;

class TripsArea final : public Area
{
public:
    // `folder`: where the files live (the data folder in the app); `testRun`: gather nothing.
    TripsArea(SettingsStore &settings, const QString &folder, bool testRun);
    ~TripsArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("trips"); }
    void addTools(ToolCatalogue &catalogue) override;
    void useMailReadings(MailReadings &mail) override;
    // "trip": the chat's trip items drawn as the full trip card (TripCard of Mivel.Trips).
    [[nodiscard]] QList<AreaCardKind> cardKinds() const override;

    // The calendar's bookings: the events of `calendar` with their readings in `store` (the mail
    // area's). Both outlive the area. Without them no calendar trips are gathered.
    void useCalendarBookings(std::shared_ptr<const EventSource> calendar, ReadingStore &store);

    // Where a new boarding pass's notice goes (the app's notice queue); without one none is told.
    void useNotices(BoardingNoticeQueue queue) { m_passNotices = std::move(queue); }

    // The upcoming trips as the memory tools read them.
    [[nodiscard]] std::shared_ptr<TripSource> tripSource() const { return m_source; }
    [[nodiscard]] TripGathering &gathering() { return *m_gathering; }
    [[nodiscard]] TripStore &mailTrips() { return *m_mail; }
    [[nodiscard]] Stays &stays() { return *m_stays; }
    [[nodiscard]] BoardingPassStore &boardingPasses() { return *m_passes; }

private:
    SettingsStore &m_settings;
    std::unique_ptr<TripStore> m_mail;
    std::unique_ptr<Stays> m_stays;
    std::unique_ptr<BoardingPassStore> m_passes;
    BoardingNoticeQueue m_passNotices;
    std::shared_ptr<const EventSource> m_calendar;
    ReadingStore *m_readings = nullptr;
    std::function<bool()> m_readingAllowed;
    std::unique_ptr<TripGathering> m_gathering;
    std::shared_ptr<TripSource> m_source;
};

} // namespace mivel
