#include "shell/wiring/rootwiring.h"

namespace mivel {

using namespace rootwiring;

// The phone link.
void RootAreas::wirePhone(const RootParts &p, Building &b)
{
    ChatArchive &chats = *b.chats;
    const std::shared_ptr<TextRecognizer> &recognizer = b.recognizer;
    std::unique_ptr<DocumentsArea> &documents = b.documents;
    // The phone link: after the proactive assistant, before the Downloads watcher; announced through
    // the desktop's one DNS-SD client. Its today view reads the dashboard overview's stores as the
    // today page's cards do (their reach is handed in below).
    auto phoneOverview = std::make_shared<std::optional<overview::StoreReach>>();
    b.phoneOverview = phoneOverview;
    {
        auto phoneArea = std::make_unique<PhoneArea>(PhoneArea::Parts{p.settings, *p.engines.secretStore(), p.desktop.discovery.get()});
        // What a paired phone's requests reach: the money area's ledger, bills and subscriptions,
        // the life settings, the documents, orders, loose ends, trips and boarding passes, the
        // mail reader's one-file read and routes for photos of papers, the chats for questions.
        MoneyArea *money = areaPart<MoneyArea>(list());
        LifeArea *life = areaPart<LifeArea>(list());
        if (money && life) {
            phone::PhoneRequests::Stores stores{p.settings, life->lifeSettings(), money->ledger(), money->bills(), money->subscriptions()};
            stores.rates = &money->rates();
            if (DocumentsArea *documentsArea = areaPart<DocumentsArea>(list()))
                stores.documents = &documentsArea->documents();
            if (PaperworkArea *paperworkArea = areaPart<PaperworkArea>(list()))
                stores.orders = &paperworkArea->orders();
            if (MailArea *mailArea = areaPart<MailArea>(list())) {
                stores.looseEnds = &mailArea->looseEnds();
                stores.readNow = [reader = &mailArea->reader()](MailItem item, QDateTime now) {
                    return reader->readOne(std::move(item), now);
                };
                stores.routeReading = [files = &mailArea->fileReader()](FileReading reading) {
                    return files->routeReading(std::move(reading));
                };
            }
            if (TripsArea *tripsArea = areaPart<TripsArea>(list())) {
                stores.trips = &tripsArea->gathering();
                stores.passes = &tripsArea->boardingPasses();
                stores.entryAnswers = [prep = &tripsArea->preparation()] { return prep->known(); };
            }
            if (ProactiveArea *proactive = areaPart<ProactiveArea>(list()))
                stores.eveningHour = [settings = &proactive->settings()] { return settings->eveningHour(); };
            // Notes from the phone go into the health store (its area comes later, so it is looked
            // up at each note).
            stores.health = [this]() -> health::HealthStore * {
                HealthArea *healthArea = areaPart<HealthArea>(list());
                return healthArea ? &healthArea->store() : nullptr;
            };
            stores.meals = [this]() -> food::MealStore * {
                HealthArea *healthArea = areaPart<HealthArea>(list());
                return healthArea ? healthArea->meals() : nullptr;
            };
            stores.insights = [this] {
                const HealthArea *healthArea = areaPart<HealthArea>(list());
                const health::HealthInsights *insights = healthArea ? healthArea->insights() : nullptr;
                if (!insights)
                    return phone::InsightsNow{};
                return phone::InsightsNow{insights->phoneInsights(), insights->forecastResult(), insights->sleepResult()};
            };
            // The phone's health page waits for the wearables' latest, 4 s at most.
            stores.pullHealth = [this]() -> QCoro::Task<void> {
                HealthArea *healthArea = areaPart<HealthArea>(list());
                return pullLatestHealth(healthArea ? QPointer<wearables::LatestHealth>(healthArea->latestHealth()) : nullptr,
                                        false, std::chrono::seconds(4));
            };
            stores.documentText = [recognizer](QString path) -> QCoro::Task<QString> {
                auto reading = ReadFile::documentText(std::move(path), recognizer);
                const std::optional<QString> text = co_await std::move(reading);
                co_return text.value_or(QString());
            };
            stores.inbox = QDir(dataFolder()).filePath(QStringLiteral("phone-inbox"));
            // A photo that is no paper is read as a meal as the health page reads a dropped one.
            stores.readMealPhoto = [this](QString path) {
                const HealthArea *healthArea = areaPart<HealthArea>(list());
                if (!healthArea)
                    return []() -> QCoro::Task<std::expected<std::variant<food::Meal, food::NotFood>, QString>> {
                        co_return std::unexpected(QStringLiteral("Meal photos can't be read right now."));
                    }();
                return healthArea->readMealPhoto(std::move(path));
            };
            stores.findings = [this] {
                const HealthArea *healthArea = areaPart<HealthArea>(list());
                const health::HealthInsights *insights = healthArea ? healthArea->insights() : nullptr;
                return insights ? insights->highConfidenceFindings() : QList<health::LifeFinding>{};
            };
            // Today's brief (tonight's from the evening hour), the your-day picks and the
            // dashboard overview's cards.
            if (DayArea *dayArea = areaPart<DayArea>(list())) {
                stores.brief = [dayArea](QDateTime now, bool evening) {
                    return evening ? dayArea->buildEvening(now) : dayArea->buildBrief(now);
                };
                stores.overviewStores = [phoneOverview](QDateTime now, QList<Trip> trips) {
                    return *phoneOverview ? overview::readStores(**phoneOverview, now, trips) : overview::Inputs{now};
                };
                stores.overviewDay = [phoneOverview, sources = QPointer<day::TodaySources>(dayArea->today())](overview::Inputs &in) {
                    if (!*phoneOverview)
                        return;
                    const std::optional<QList<Trip>> trips = in.trips;
                    overview::readDay(sources.data(), **phoneOverview, in);
                    in.trips = trips;
                    if ((*phoneOverview)->entry && trips)
                        in.entry = (*phoneOverview)->entry(*trips, in.now);
                };
            }
            if (MorningArea *morningArea = areaPart<MorningArea>(list()); morningArea && morningArea->yourDay()) {
                stores.picksLive = [settings = &p.settings](QDateTime now) { return morning::suggestionsLive(*settings, now); };
                stores.yourDay = [morningArea] { return morningArea->yourDay(); };
            }
            if (ProactiveArea *proactive = areaPart<ProactiveArea>(list()))
                stores.outcomes = [outcomes = &proactive->outcomes()]() -> const Outcomes * { return outcomes; };
            // The week ahead on the week brief's day, from the life area's own builder (its stores
            // are handed to it further down, before any request can come).
            stores.weekBrief = [builder = &life->weekBrief()](QDateTime now) { return builder->build(std::move(now)); };
            if (ConversationArea *talk = areaPart<ConversationArea>(list()))
                stores.questions.emplace(phone::PhoneRequests::Questions{talk->chatPorts(), p.journal, toolSocketPath().value_or(QString())});
            phoneArea->useRequests(std::move(stores));
        }
        measured(std::move(phoneArea));
    }
}

} // namespace mivel
