#pragma once

// Trips as an area of the root: the trip store of trips read from mail ("mail-trips.json"),
// the hotel stays ("stays.json"), the gathering of upcoming trips from the calendar's bookings
// and the mail trips with its ten-minute cache, the "trips" feature of the mail readings, the
// flight_prices tool, the upcoming trips the memory tools' trips tool reads, and the boarding
// passes read from booking mails' files ("boarding-passes.json" and its folder); the trip
// autopilot's packing lists ("packing.json"), the visa answers ("visas.json", "visa-handled.json"),
// the trip reminders and the entry-rules refresh it runs every quarter hour, the services the
// trip preparation row (Mivel.Trips) reads, the dashboard's trips page, and the trip card that
// draws each trip the chat shows.

#include "app/area.h"
#include "brief/promiselist.h"
#include "trips/checkinreminder.h"
#include "trips/jetlag.h"
#include "trips/passes/mailpasses.h"
#include "trips/tripautopilot.h"
#include "trips/tripviews.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QThreadPool;

namespace mivel {

class BoardingPassStore;
class TripSettings;
class EventSource;
class RunHandle;
class ReadingStore;
class SettingsStore;
class SignalMarks;
class Stays;
class TripGathering;
class TripSource;
class TripStore;
class TripsPage;
struct TripPreparation;

// Puts a trip reminder on the app's notice queue; false when its key was told or waits already.
using TripReminderQueue = std::function<bool(const TripAutopilot::Reminder &reminder, const QDateTime &now)>;

class TripsArea final : public Area
{
public:
    // `folder`: where the files live (the data folder in the app); `testRun`: gather nothing.
    // `marks`: the user's marks on findings (it outlives the area); the gathering drops the trips
    // marked done or not right and shows the confirmed ones as sure, and the trips page asks
    // about the unsure ones. None: nothing is marked and nothing asked.
    TripsArea(SettingsStore &settings, const QString &folder, bool testRun, SignalMarks *marks = nullptr);
    ~TripsArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("trips"); }
    void addTools(ToolCatalogue &catalogue) override;
    void useMailReadings(MailReadings &mail) override;
    // The dashboard's trips page: the sure trips of the coming 60 days as passes.
    [[nodiscard]] QList<AreaDashboardPage> dashboardPages() const override;
    // "trip": the chat's trip items drawn as the full trip card (TripCard of Mivel.Trips).
    [[nodiscard]] QList<AreaCardKind> cardKinds() const override;
    // The Trips and Entry rules sections of Settings › Life (under the life area's page).
    [[nodiscard]] QList<AreaSettingsTab> settingsTabs() const override;

    // The calendar's bookings: the events of `calendar` with their readings in `store` (the mail
    // area's). Both outlive the area. Without them no calendar trips are gathered.
    // The Life tab's switches and choices the trips sections of that tab bind to (the life
    // area's settings object, which outlives this area's tab).
    void useLifeSettings(QObject *life) { m_lifeSettings = life; }
    void useCalendarBookings(std::shared_ptr<const EventSource> calendar, ReadingStore &store);

    // Where a new boarding pass's notice goes (the app's notice queue); without one none is told.
    void useNotices(BoardingNoticeQueue queue) { *m_passNotices = std::move(queue); }
    // Whether a phone is paired: a new pass's notice then says it is on the phone.
    void usePhonePaired(PhonePaired paired) { *m_phonePaired = std::move(paired); }
    // Where the user's check-in reminders are scheduled (the notifier's notices for a later
    // minute); without it the trip pass offers no "Remind me".
    void useCheckInReminders(std::function<bool(const CheckInNotification &)> schedule)
    {
        m_checkInSchedule = std::move(schedule);
    }
    // The user's usual bedtime and sleep for the jet-lag plans (the health area's recorded days,
    // through the root); without it the plans start from 11 pm and 8 hours.
    void useUsualSleep(std::function<JetLag::UsualSleep()> usual);
    // Where the trip reminders go (the app's notice queue); without one none is posted.
    void useReminders(TripReminderQueue queue) { m_reminders = std::move(queue); }
    // The leave-by planner's answers for the trip passes (the life area's): a flight's time to
    // leave home and the driving seconds kept for a trip id. None: the passes have no leave step.
    void useLeaveTimes(std::function<QCoro::Task<std::optional<QDateTime>>(Trip trip, QDateTime now)> leaveTime,
                       std::function<std::optional<double>(const QString &tripId)> keptDrive)
    {
        m_leaveTime = std::move(leaveTime);
        m_keptDrive = std::move(keptDrive);
    }
    // Told when a trip's id changed (a booking moved to another day, or a trip still known by
    // the id of the departure's UTC day): what the notice queue holds or told under the old id
    // moves to the new one. Main thread.
    // `rescheduled`: the trip's time changed too, so what waits under the old id is out of date.
    using TripIdMoves = std::function<void(const QString &from, const QString &to, bool rescheduled)>;
    void useIdMoves(TripIdMoves moves) { m_idMoves = std::move(moves); }
    // Takes back a check-in reminder waiting under its identifier (the notifier's).
    void useCheckInCancel(std::function<void(const QString &identifier)> cancel) { m_checkInCancel = std::move(cancel); }
    // A booking moved from `from` to the trip's id: told as above, and a check-in reminder the
    // user set for the old id is taken back and set again for the trip's check-in time.
    void tripMoved(const QString &from, const Trip &to);
    // The user's household documents (passports with their expiry and country), sorted by
    // expiry; without them no passport is known.
    void useDocuments(TravelDocuments documents);
    // The dashboard's promises (through the root): the page's Promises part lists those about
    // trips. Without them the page has no such part.
    void usePromises(brief::PromiseFeed feed) { m_promises = std::move(feed); }

    // The trip reminders and, apart from them, the entry-rules refresh, each every 15 minutes: a
    // slow lookup never holds a reminder back.
    [[nodiscard]] QList<AreaRefresh> refreshes() override;
    // The reminders' pass at `now`: the coming trips gathered and their due reminders posted.
    QCoro::Task<void> postReminders(QDateTime now);
    // The entry rules' pass at `now`: the lookups of each passport country, all stopped at
    // `deadline` after the start (within the refresh's time-out) or at the shut-down.
    QCoro::Task<void> refreshEntryRules(QDateTime now, std::chrono::milliseconds deadline);
    // Stops the entry-rules lookups and waits for the workers (the gathering's, the boarding
    // passes' reading): nothing of the area runs on after it.
    void shutDown() override;
    // Whether the entry-rules pass is under way.
    [[nodiscard]] bool refreshingEntryRules() const { return m_refreshingEntry; }

    // What the trip views read (prepareTripViews takes it): the preparation row's services, the
    // stays and the airport minutes.
    [[nodiscard]] TripViewServices viewServices() const;
    // What the trip preparation row reads.
    [[nodiscard]] const TripPreparation &preparation() const { return *m_prep; }
    // The unsure findings of other kinds the trips page's To check lists after the trips'.
    void useOtherUnsure(std::function<QCoro::Task<QList<Maybe>>(QDateTime now)> findings)
    {
        m_otherUnsure = std::move(findings);
    }
    // The trips the dashboard's last load pass read: the trips tab's badge counts their
    // travel-entry warnings.
    void usePassTrips(std::function<QList<Trip>()> trips) { m_passTrips = std::move(trips); }
    [[nodiscard]] TripAutopilot::PackingStore &packingLists() { return *m_packing; }

    // The upcoming trips as the memory tools read them.
    [[nodiscard]] std::shared_ptr<TripSource> tripSource() const { return m_source; }
    [[nodiscard]] TripGathering &gathering() { return *m_gathering; }
    [[nodiscard]] TripStore &mailTrips() { return *m_mail; }
    [[nodiscard]] Stays &stays() { return *m_stays; }
    [[nodiscard]] BoardingPassStore &boardingPasses() { return *m_passes; }

    // Reloads the open trips pages (a reading changed the trips).
    void reloadPages();

private:
    SettingsStore &m_settings;
    SignalMarks *m_marks = nullptr;
    std::unique_ptr<TripStore> m_mail;
    std::unique_ptr<TripStore> m_files; // trips read from documents

    std::unique_ptr<Stays> m_stays;
    std::shared_ptr<BoardingPassStore> m_passes; // shared with the mail readings' handler
    // Where a new pass's notice goes; the handler holds it weakly (it may outlive the area).
    std::shared_ptr<BoardingNoticeQueue> m_passNotices;
    std::shared_ptr<PhonePaired> m_phonePaired = std::make_shared<PhonePaired>();
    std::shared_ptr<const EventSource> m_calendar;
    ReadingStore *m_readings = nullptr;
    std::function<bool()> m_readingAllowed;
    std::unique_ptr<TripGathering> m_gathering;
    std::shared_ptr<TripSource> m_source;
    // The trips pages the dashboard window holds (it owns them).
    QList<QPointer<TripsPage>> m_pages;
    brief::PromiseFeed m_promises;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<TripAutopilot::PackingStore> m_packing;
    std::unique_ptr<TripPreparation> m_prep;
    std::function<QCoro::Task<QList<Maybe>>(QDateTime now)> m_otherUnsure;
    std::function<QList<Trip>()> m_passTrips;
    // What the settings sections bind to: the life area's switches (handed in) and the trips' own.
    QPointer<QObject> m_lifeSettings;
    std::unique_ptr<TripSettings> m_tripSettings;
    TripReminderQueue m_reminders;
    std::function<QCoro::Task<std::optional<QDateTime>>(Trip trip, QDateTime now)> m_leaveTime;
    std::function<std::optional<double>(const QString &tripId)> m_keptDrive;
    TripIdMoves m_idMoves;
    std::function<void(const QString &identifier)> m_checkInCancel;
    std::function<bool(const CheckInNotification &)> m_checkInSchedule;
    bool m_preparing = false;
    bool m_refreshingEntry = false;
    std::shared_ptr<RunHandle> m_entryStop; // the running entry-rules pass's stop
    // The boarding passes' reading runs here; the shut-down waits for it.
    std::shared_ptr<QThreadPool> m_work;
    // Held weakly by what the mail readings keep of the area (they may outlive it).
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mivel
