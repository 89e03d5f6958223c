#pragma once

// What a paired phone's requests reach on this computer: the money snapshot, the today snapshot
// (the brief, readiness, food, money, travel, parcels, open loops and bills, your day and the
// dashboard's cards), the health page, payments logged on the phone, photos
// of receipts and papers, and questions to the assistant with their confirmations put to the
// phone. One PhoneRequests serves every session of the link service through handler().
//
// A phone reaches only these handlers. A kind whose store is left out is not answered here: the
// handler gives false, and the link service tells the phone this computer can't do that yet.
// A choice ("done", "skipped", "notForMe") for one of the day's suggestions goes to your day,
// which records it only for a suggestion it shows. Notes (mood, caffeine, water, supplement) go into the health
// store as hand logs, and `unlog` takes one back by its request's id; a health batch is merged
// into the health store on a worker (applehealthsync.h).
//
// Repeats: a payment or a note sent again is answered from its store (a payment's ledger ref is
// "phone:" and the request's id, a note's id is the request's), the same before and after a
// restart; so is a meal correction (the meal keeps the ids of its corrections, and one sent again
// once the meal is gone is refused). Other requests already handled lately are answered as the first time and not applied
// again (a receipt's ref is "receipt:" and the photo's SHA-256, so a repeat across restarts meets
// its own record in the ledger).
//
// `unlog` takes back notes only: a payment's record stays in the ledger, this computer's own
// record, and the answer is the same whether or not a note went.
//
// Questions run in a Chat of their own with the user's own switches (Computer, Files); every
// change the agent asks for is put to the phone, under the computer's autopilot rule, and declined
// when the phone doesn't answer within kConfirmLimit. An `answer` counts only from the session
// its confirmation went to. A photo that is no paper is read as a meal and logged in the food
// log; when no meal is logged it goes to the agent as a meal to look at, with every change asked,
// autopilot or not.
//
// Main thread; a photo's decoding and the ledger's month run on worker threads.

#include "phone/linkservice.h"
#include "phone/requests/healthsnapshot.h"

#include "agent/chat/chatports.h"
#include "brief/dailybrief.h"
#include "food/photoanswer.h"
#include "life/weekbrief/weekbrief.h"
#include "overview/overview.h"
#include "mail/filereading.h"
#include "trips/visacheck.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace mivel {
class Bills;
class BoardingPassStore;
class DocumentStore;
class LifeSettings;
class LooseEndStore;
class MoneyStore;
class Orders;
class Outcomes;
class RateSource;
class SettingsStore;
class Subscriptions;
class TripGathering;
class UndoJournal;
} // namespace mivel

namespace mivel::health {
class HealthStore;
}

namespace mivel::morning {
class YourDayModel;
}

namespace mivel::phone {

inline constexpr std::chrono::seconds kConfirmLimit{120};
// The streamed answer is looked at this often.
inline constexpr std::chrono::milliseconds kAnswerPoll{300};
// A photo larger than this is kept as a JPEG of at most kKeptPhotoSide pixels a side.
inline constexpr qint64 kKeptPhotoBytes = 1'200'000;
inline constexpr int kKeptPhotoSide = 2048;
// The largest picture a photo from the phone may decode to.
inline constexpr qint64 kLargestPhotoPixels = 100'000'000;
// A wallet pass file larger than this is not sent (four stay far under the frame limit).
inline constexpr qint64 kLargestWalletFile = 2 * 1024 * 1024;

class PhoneRequests : public QObject
{
    Q_OBJECT
public:
    // Where a question's conversation comes from: the app's chat ports (with its chat store, so
    // the conversation is kept like any other), the shared undo journal and the tool socket.
    struct Questions {
        ChatPorts ports;
        UndoJournal &journal;
        QString socketPath;
    };

    // What the handlers read and change. Each store outlives the PhoneRequests; a store left
    // out (null, empty) leaves its part of a snapshot absent and its requests unanswered.
    struct Stores {
        SettingsStore &settings;
        LifeSettings &life;             // which features are switched on
        MoneyStore &ledger;
        Bills &bills;
        Subscriptions &subscriptions;
        RateSource *rates = nullptr;    // the life page's rates: the month converts the same way
        DocumentStore *documents = nullptr;
        Orders *orders = nullptr;
        LooseEndStore *looseEnds = nullptr;
        TripGathering *trips = nullptr;
        BoardingPassStore *passes = nullptr;
        // The stored entry answers of the trips (TripPreparation::known); none: no entry lines.
        std::function<VisaCheck::Known()> entryAnswers = {};
        // "pro.eveningHour" (ProactiveSettings::eveningHour); none: 21.
        std::function<int()> eveningHour = {};
        // The one health store, asked for at each note (none, or it gives null: notes are not
        // answered).
        std::function<health::HealthStore *()> health = {};
        // The food log's meal store (none, or it gives null: no meals are sent and meal
        // corrections are not answered).
        std::function<food::MealStore *()> meals = {};
        // What the health analysis holds now, read on the main thread (none: no insights).
        std::function<InsightsNow()> insights = {};
        // The sure findings of the health analysis, read on the main thread (none: nothing
        // noticed).
        std::function<QList<health::LifeFinding>()> findings = {};
        // A pull of the latest health that waits 4 s at most, before a health snapshot is built
        // (none: no pull).
        std::function<QCoro::Task<void>()> pullHealth = {};

        // A photo's paper: its text (documentText), the mail reader's reading of it (the
        // reader's ReadNow) and the route of a reading (FileReader::routeReading). Without a
        // reader every photo goes to the agent.
        std::function<QCoro::Task<QString>(QString path)> documentText = {};
        FileReader::ReadNow readNow = {};
        std::function<QCoro::Task<std::optional<FileRouteOutcome>>(FileReading reading)> routeReading = {};
        // A photo read as a meal and logged in the food log (HealthArea::readMealPhoto): the
        // meal, or what the photo shows when it isn't food; none: no photo is read as a meal.
        std::function<QCoro::Task<std::expected<std::variant<food::Meal, food::NotFood>, QString>>(QString path)>
            readMealPhoto = {};
        // "phone-inbox" in the data folder; none: photos can't be kept.
        std::optional<QString> inbox = {};

        // The day's brief as of a time: the morning's, or with `evening` tonight's (the next
        // day's with its evening part); none: the brief's fields stay empty.
        std::function<QCoro::Task<brief::Brief>(QDateTime now, bool evening)> brief = {};
        // Your day: whether the picks are live at a time, the shared model and the answers kept;
        // none: no picks are sent.
        std::function<bool(QDateTime now)> picksLive = {};
        std::function<morning::YourDayModel *()> yourDay = {};
        std::function<const Outcomes *()> outcomes = {};
        // The dashboard overview's inputs as its feed reads them: the stores' part (any thread)
        // and the day's part (main thread, the trips given kept); none: no section cards.
        std::function<overview::Inputs(QDateTime now, QList<Trip> trips)> overviewStores = {};
        std::function<void(overview::Inputs &in)> overviewDay = {};
        // The life area's week brief for a time (WeekBriefBuilder::build); none: no week lines.
        std::function<QCoro::Task<WeekBrief>(QDateTime now)> weekBrief = {};

        // Questions from the phone; none: they are not answered.
        std::optional<Questions> questions = {};

        // Whether the phone may still reach this computer: the link is on and it is paired.
        std::function<bool(QUuid device)> isAllowed = {};
        // A line in the link log.
        std::function<void(const QString &line)> log = {};
        // A change from the phone was stored: shown views reload ("money", "paperwork").
        std::function<void(const QString &what)> changed = {};
        // A health batch from a phone was handled and answered (`saved`: it is in the health
        // store): the link releases those waiting for one (LinkService::healthArrived).
        std::function<void(bool saved)> healthHandled = {};
        std::function<QDateTime()> now = {}; // none: the system clock
    };

    explicit PhoneRequests(Stores stores, QObject *parent = nullptr);
    // Declines the confirmations still waiting and stops the questions' runs.
    ~PhoneRequests() override;

    // The handler the link service takes (LinkService::setRequestHandler). It holds this object
    // weakly: once it has gone, every request is left unanswered (false).
    [[nodiscard]] RequestHandler handler();

    // Declines every waiting confirmation and stops every running question (the area shuts down).
    void shutDown();

    // Confirmations waiting for a phone's answer.
    [[nodiscard]] int waitingConfirmations() const;

    // What the handlers share (their stores, worker threads, questions and handled ids); it
    // lives while a request is handled, also after this object went.
    struct State;

private:
    QCoro::Task<bool> handle(LinkRequest request, std::shared_ptr<LinkChannel> channel, QUuid device);

    std::shared_ptr<State> m_state;
};

} // namespace mivel::phone
