#include "phone/phonerequests.h"

#include "life/lifefeature.h"
#include "money/moneystore.h"
#include "money/moneytext.h"
#include "phone/requests/moneysnapshot.h"
#include "healthstore/recoverystrain.h"
#include "healthstore/healthstore.h"
#include "phone/requests/applehealthsync.h"
#include "phone/requests/notes.h"
#include "phone/requests/payments.h"
#include "phone/requests/photos.h"
#include "phone/requests/questions.h"
#include "phone/requests/todayday.h"
#include "phone/requests/todayparts.h"
#include "coach/userprofile.h"
#include "food/mealstore.h"
#include "food/nutritiongoals.h"
#include "morning/yourday.h"
#include "intake/filetexts.h"
#include "platform/signalwait.h"

#include <QCoro/QCoroFuture>
#include <QElapsedTimer>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <deque>

namespace mivel::phone {

namespace {

// Request ids handled lately, with their answers: a request sent again is answered as the first
// time, and waits for it while it still runs.
class Handled
{
public:
    static constexpr qsizetype kKept = 2000;

    struct Entry {
        bool done = false;
        std::optional<QString> error;
        QTimer finished; // fires once done
    };

    [[nodiscard]] std::shared_ptr<Entry> find(const QUuid &id) const { return m_entries.value(id); }

    std::shared_ptr<Entry> begin(const QUuid &id)
    {
        auto entry = std::make_shared<Entry>();
        entry->finished.setSingleShot(true);
        m_entries.insert(id, entry);
        m_order.push_back(id);
        while (qsizetype(m_order.size()) > kKept) {
            const auto old = m_entries.constFind(m_order.front());
            // One still running stays until it is done.
            if (old != m_entries.cend() && !old.value()->done)
                break;
            m_entries.remove(m_order.front());
            m_order.pop_front();
        }
        return entry;
    }

    static void end(const std::shared_ptr<Entry> &entry, std::optional<QString> error)
    {
        entry->done = true;
        entry->error = std::move(error);
        entry->finished.start(0);
    }

private:
    QHash<QUuid, std::shared_ptr<Entry>> m_entries;
    std::deque<QUuid> m_order;
};

} // namespace

struct PhoneRequests::State {
    explicit State(Stores s) : stores(std::move(s)) { pool.setMaxThreadCount(2); }

    Stores stores;
    QThreadPool pool;
    std::unique_ptr<PhoneQuestions> questions;
    Handled handled;

    [[nodiscard]] QDateTime now() const { return stores.now ? stores.now() : QDateTime::currentDateTime(); }
    void log(const QString &line) const
    {
        if (stores.log)
            stores.log(line);
    }
    void changed(const QString &what) const
    {
        if (stores.changed)
            stores.changed(what);
    }
    [[nodiscard]] HomeRegion home() const { return homeRegion(stores.settings, stores.ledger, now()); }
};

namespace {

using StatePtr = std::shared_ptr<PhoneRequests::State>;

// Sends one reply; one that can't be written, framed or sent is logged.
QCoro::Task<bool> reply(StatePtr state, std::shared_ptr<LinkChannel> channel, LinkEvent event)
{
    const QString kind = event.caseName();
    QCoro::Task<LinkResult<void>> sending = channel->send(std::move(event));
    const LinkResult<void> sent = co_await std::move(sending);
    if (!sent)
        state->log(QStringLiteral("couldn't send \"%1\": %2").arg(kind, describeLinkFailure(sent.error())));
    co_return bool(sent);
}

QCoro::Task<void> finish(StatePtr state, std::shared_ptr<LinkChannel> channel, Identifier id, std::optional<QString> error)
{
    QCoro::Task<bool> sending = reply(state, std::move(channel), event::Finished{id, std::move(error)});
    (void)co_await std::move(sending);
}

void logTiming(const StatePtr &state, const QString &what, const QElapsedTimer &clock)
{
    state->log(QStringLiteral("answered %1 in %2 s").arg(what, QString::number(double(clock.elapsed()) / 1000.0, 'f', 2)));
}

// Answers a request sent again with the first one's answer; false when the id is new.
QCoro::Task<bool> repeated(StatePtr state, std::shared_ptr<LinkChannel> channel, Identifier id)
{
    const std::shared_ptr<Handled::Entry> entry = state->handled.find(id.value);
    if (!entry)
        co_return false;
    if (!entry->done) {
        SignalWait wait;
        wait.on(&entry->finished, &QTimer::timeout);
        co_await wait;
    }
    state->log(QStringLiteral("a request sent again was answered as before"));
    QCoro::Task<void> finishing = finish(state, std::move(channel), id, entry->error);
    co_await std::move(finishing);
    co_return true;
}

QCoro::Task<bool> money(StatePtr state, std::shared_ptr<LinkChannel> channel)
{
    QElapsedTimer clock;
    clock.start();
    const PhoneRequests::Stores &s = state->stores;
    const QDateTime now = state->now();
    MoneySources sources{s.ledger, s.bills, s.subscriptions, s.rates, s.documents, s.life.isOn(LifeFeature::Bills),
                         state->home()};
    QFuture<MoneySnapshot> building = QtConcurrent::run(&state->pool, [sources, now] { return moneySnapshot(sources, now); });
    MoneySnapshot snapshot = co_await building;
    if (sendable(snapshot)) {
        QCoro::Task<bool> sending = reply(state, std::move(channel), event::Money{std::move(snapshot)});
        (void)co_await std::move(sending);
    } else {
        state->log(QStringLiteral("didn't send \"money\": this month's total is too large to add up"));
    }
    // After the send, sent or not: the time covers it.
    logTiming(state, QStringLiteral("money"), clock);
    co_return true;
}

QCoro::Task<bool> today(StatePtr state, std::shared_ptr<LinkChannel> channel)
{
    QElapsedTimer clock;
    clock.start();
    // Today's readiness reads what the wearables gave: a pull first, 4 s at most.
    if (state->stores.pullHealth) {
        QCoro::Task<void> pulling = state->stores.pullHealth();
        co_await std::move(pulling);
    }
    const PhoneRequests::Stores &s = state->stores;
    TodaySources sources{s.life, s.ledger, s.bills, s.documents, s.orders, s.looseEnds, s.trips, s.passes,
                         s.entryAnswers, s.eveningHour ? s.eveningHour() : 21, state->home()};
    sources.brief = s.brief;
    sources.figures = FigureSources{s.health ? s.health() : nullptr, s.meals ? s.meals() : nullptr, &s.settings,
                                    &s.ledger, s.rates, sources.home};
    sources.pool = &state->pool;
    sources.picksLive = s.picksLive;
    sources.yourDay = s.yourDay;
    sources.outcomes = s.outcomes;
    sources.overviewStores = s.overviewStores;
    sources.overviewDay = s.overviewDay;
    sources.findings = s.findings;
    sources.weekBrief = s.weekBrief;
    QCoro::Task<TodaySnapshot> building = todaySnapshot(std::move(sources), state->now());
    TodaySnapshot snapshot = co_await std::move(building);
    logTiming(state, QStringLiteral("today"), clock);
    QCoro::Task<bool> sending = reply(state, std::move(channel), event::Today{std::move(snapshot)});
    (void)co_await std::move(sending);
    co_return true;
}

QCoro::Task<bool> healthPage(StatePtr state, std::shared_ptr<LinkChannel> channel)
{
    QElapsedTimer clock;
    clock.start();
    if (state->stores.pullHealth) {
        QCoro::Task<void> pulling = state->stores.pullHealth();
        co_await std::move(pulling);
    }
    HealthSources sources;
    sources.store = state->stores.health ? state->stores.health() : nullptr;
    sources.meals = state->stores.meals ? state->stores.meals() : nullptr;
    sources.insights = state->stores.insights ? state->stores.insights() : InsightsNow{};
    const QDateTime now = state->now();
    const SettingsStore *settings = &state->stores.settings;
    QFuture<HealthSnapshot> building = QtConcurrent::run(&state->pool, [sources, now, settings]() mutable {
        sources.goals = food::NutritionGoals::load(*settings, sources.store, UserProfile::load(*settings), now);
        return healthSnapshot(sources, now);
    });
    HealthSnapshot snapshot = co_await building;
    QCoro::Task<bool> sending = reply(state, std::move(channel), event::Health{std::move(snapshot)});
    (void)co_await std::move(sending);
    logTiming(state, QStringLiteral("health"), clock);
    co_return true;
}

// Grams or ml past which a correction's amount is no food's (and past which it wouldn't fit the
// meal edit's whole number).
constexpr qint64 kMostEditAmount = 1000000;

// A correction of a logged meal: each edit to the food at its position; a meal left without food
// goes (its photo with it). One sent again is answered from the meal, which keeps the ids of the
// corrections made to it; once the meal is gone it is refused.
QCoro::Task<bool> editMeal(StatePtr state, std::shared_ptr<LinkChannel> channel, request::EditMeal edit, food::MealStore &store)
{
    if (co_await repeated(state, channel, edit.id))
        co_return true;
    const std::shared_ptr<Handled::Entry> entry = state->handled.begin(edit.id.value);
    QList<food::MealEdit> edits;
    const auto amount = [](const std::optional<Whole> &v) -> std::optional<int> {
        if (!v)
            return std::nullopt;
        // An amount beyond any food's changes nothing, as a negative one does; it is still the
        // amount given, so the edit's other field doesn't stand in for it.
        if (qint64(*v) > kMostEditAmount || qint64(*v) < -kMostEditAmount)
            return -1;
        return int(qint64(*v));
    };
    for (const MealEdit &e : std::as_const(edit.items))
        edits << food::MealEdit{amount(e.grams), amount(e.ml), e.removed};
    food::MealStore *kept = &store;
    struct Corrected {
        std::optional<QString> error;
        bool again = false; // made before, under this request's id
    };
    QFuture<Corrected> correcting =
        QtConcurrent::run(&state->pool, [kept, id = edit.meal.value, request = edit.id.value, edits]() -> Corrected {
            // Read, edited and put back in one step under the store's lock: a change made meanwhile
            // stays, and the positions are those of the meal as it is then. The meal keeps the
            // request's id, so a resend (also after a restart) finds it made and edits nothing.
            bool again = false;
            const std::expected<food::MealStore::Updated, QString> updated = kept->update(id, [&](const food::Meal &meal) {
                again = meal.corrections && meal.corrections->contains(request);
                if (again)
                    return std::optional<food::Meal>(meal);
                std::optional<food::Meal> edited = meal.applyingEdits(edits);
                if (edited) {
                    QList<QUuid> made = edited->corrections.value_or(QList<QUuid>{});
                    made << request;
                    if (made.size() > food::Meal::kMostCorrections)
                        made.remove(0, made.size() - food::Meal::kMostCorrections);
                    edited->corrections = made;
                }
                return edited;
            });
            if (!updated)
                return {QStringLiteral("Mivel couldn't save the meal on this computer."), false};
            if (*updated == food::MealStore::Updated::Missing)
                return {QStringLiteral("That meal isn't on this computer any more."), false};
            return {std::nullopt, again};
        });
    const Corrected corrected = co_await correcting;
    const std::optional<QString> error = corrected.error;
    if (!error && corrected.again) {
        state->log(QStringLiteral("a meal correction from the phone was already made"));
    } else if (!error) {
        state->log(QStringLiteral("a meal corrected from the phone"));
        state->changed(QStringLiteral("health"));
    }
    Handled::end(entry, error);
    QCoro::Task<void> finishing = finish(state, std::move(channel), edit.id, error);
    co_await std::move(finishing);
    co_return true;
}

// A payment: booked under its ref, so one sent again is answered from what the ledger holds
// (the same before and after a restart), not from memory.
QCoro::Task<bool> payment(StatePtr state, std::shared_ptr<LinkChannel> channel, request::Log log)
{
    const std::expected<PaymentOutcome, QString> booked = bookPayment(state->stores.ledger, log.id.value, log.entry, state->home(), state->now());
    std::optional<QString> error;
    if (!booked) {
        error = booked.error();
        state->log(QStringLiteral("a payment from the phone wasn't booked"));
    } else if (booked->added) {
        state->log(QStringLiteral("payment noted from the phone"));
        state->changed(QStringLiteral("money"));
    } else {
        state->log(QStringLiteral("payment from the phone was already there"));
    }
    QCoro::Task<void> finishing = finish(state, std::move(channel), log.id, error);
    co_await std::move(finishing);
    co_return true;
}

// The user's choice for one of the day's suggestions. Nothing is kept here: a choice sent again
// is answered by the model, which still shows the suggestion with its answer.
QCoro::Task<bool> choose(StatePtr state, std::shared_ptr<LinkChannel> channel, request::Choose choose,
                         morning::YourDayModel &model)
{
    static const QStringList taken{QStringLiteral("done"), QStringLiteral("skipped"), QStringLiteral("notForMe")};
    const bool recorded = taken.contains(choose.choice) && model.choose(choose.key, choose.choice);
    const std::optional<QString> error =
        recorded ? std::nullopt : std::optional<QString>(QStringLiteral("That suggestion isn't in today's plan any more."));
    QCoro::Task<void> finishing = finish(state, std::move(channel), choose.id, error);
    co_await std::move(finishing);
    if (recorded)
        state->changed(QStringLiteral("your day"));
    co_return true;
}

// A note: kept under the request's id, so one sent again is answered from the health store.
QCoro::Task<bool> note(StatePtr state, std::shared_ptr<LinkChannel> channel, request::Log log, health::HealthStore &store)
{
    const std::expected<void, QString> recorded = recordNote(store, log.id.value, log.entry);
    std::optional<QString> error;
    if (!recorded)
        error = recorded.error();
    else
        state->changed(QStringLiteral("health"));
    QCoro::Task<void> finishing = finish(state, std::move(channel), log.id, error);
    co_await std::move(finishing);
    co_return true;
}

// The recovery and strain estimates of the days a merged batch brought in (its days, the wake
// days of its nights and the days of its workouts), on the batch's thread. A failure leaves the
// batch stored; why the estimates couldn't be saved, or none.
std::optional<QString> estimateDays(const HealthBatch &batch, health::HealthStore &store)
{
    QList<QDateTime> days;
    for (const HealthBatch::Day &d : batch.days)
        days << d.day.toDateTime();
    for (const HealthBatch::Night &n : batch.nights)
        days << n.end.toDateTime();
    for (const HealthBatch::Workout &w : batch.workouts)
        days << w.start.toDateTime();
    const std::expected<health::Merged, QString> filled = day::estimates::fill(days, store);
    if (!filled)
        return filled.error();
    return std::nullopt;
}

QCoro::Task<bool> healthBatch(StatePtr state, std::shared_ptr<LinkChannel> channel, request::HealthKit kit,
                              health::HealthStore &store)
{
    // A batch sent again (the phone missed the reply) is answered as before, and those waiting
    // for the phone's data go on as the first time told them: its data is stored already.
    if (const std::shared_ptr<Handled::Entry> earlier = state->handled.find(kit.id.value)) {
        (void)co_await repeated(state, channel, kit.id);
        if (state->stores.healthHandled)
            state->stores.healthHandled(!earlier->error);
        co_return true;
    }
    const std::shared_ptr<Handled::Entry> entry = state->handled.begin(kit.id.value);
    QElapsedTimer clock;
    clock.start();
    const QDateTime now = state->now();
    const QString source = kit.batch.source;
    health::HealthStore *kept = &store;
    const auto estimating = std::make_shared<std::optional<QString>>();
    QFuture<std::expected<health::AppleHealthSync::Summary, QString>> merging =
        QtConcurrent::run(&state->pool, [batch = std::move(kit.batch), kept, now, estimating] {
            std::expected<health::AppleHealthSync::Summary, QString> result = health::AppleHealthSync::merge(batch, *kept, now);
            if (result)
                *estimating = estimateDays(batch, *kept);
            return result;
        });
    const std::expected<health::AppleHealthSync::Summary, QString> merged = co_await merging;
    if (merged)
        state->log(QStringLiteral("Apple Health from ") + source + QStringLiteral(": ") + merged->text());
    else
        state->log(QStringLiteral("Apple Health from ") + source + QStringLiteral(" couldn't be saved: ") + merged.error());
    if (*estimating)
        state->log(QStringLiteral("Recovery and strain estimates couldn't be saved: ") + **estimating);
    logTiming(state, QStringLiteral("apple health"), clock);
    // What was taken stays in memory and goes with the next save; the phone is told when none
    // could be made.
    const std::optional<QString> error =
        merged ? std::nullopt : std::optional<QString>(QStringLiteral("Mivel couldn't save the health data on this computer."));
    Handled::end(entry, error);
    QCoro::Task<void> finishing = finish(state, std::move(channel), kit.id, error);
    co_await std::move(finishing);
    state->changed(QStringLiteral("health"));
    // After the reply, sent or not: those waiting for fresh health data go on.
    if (state->stores.healthHandled)
        state->stores.healthHandled(bool(merged));
    co_return true;
}

// Takes back a note logged from the phone. Payments are not taken back this way: the ledger is
// this computer's record, so a payment's expense stays. The answer is the same whether or not a
// note went; only a note that couldn't be saved away is an error.
QCoro::Task<bool> unlog(StatePtr state, std::shared_ptr<LinkChannel> channel, request::Unlog unlog)
{
    if (co_await repeated(state, channel, unlog.id))
        co_return true;
    const std::shared_ptr<Handled::Entry> entry = state->handled.begin(unlog.id.value);
    std::optional<QString> error;
    if (health::HealthStore *store = state->stores.health ? state->stores.health() : nullptr) {
        const std::expected<bool, QString> removed = store->removeLog(unlog.log.value);
        if (!removed)
            error = QStringLiteral("The note couldn't be taken back on this computer: ") + removed.error();
        else if (*removed)
            state->changed(QStringLiteral("health"));
    }
    if (!error)
        state->log(QStringLiteral("a note taken back from the phone"));
    Handled::end(entry, error);
    QCoro::Task<void> finishing = finish(state, std::move(channel), unlog.id, error);
    co_await std::move(finishing);
    co_return true;
}

QCoro::Task<std::expected<KeptPhoto, QString>> keep(StatePtr state, QByteArray bytes)
{
    if (!state->stores.inbox)
        co_return std::unexpected(QStringLiteral("Mivel couldn't keep the photo."));
    const QString inbox = *state->stores.inbox;
    QFuture<std::expected<KeptPhoto, QString>> keeping =
        QtConcurrent::run(&state->pool, [bytes = std::move(bytes), inbox] { return keepPhoto(bytes, inbox); });
    co_return co_await keeping;
}

QCoro::Task<bool> ask(StatePtr state, std::shared_ptr<LinkChannel> channel, QUuid device, request::Ask ask)
{
    if (!state->questions)
        co_return false;
    if (co_await repeated(state, channel, ask.id))
        co_return true;
    const std::shared_ptr<Handled::Entry> entry = state->handled.begin(ask.id.value);
    std::optional<QString> photo;
    QString text = ask.text;
    if (ask.photo) {
        QCoro::Task<std::expected<KeptPhoto, QString>> keeping = keep(state, std::move(ask.photo->data));
        const std::expected<KeptPhoto, QString> kept = co_await std::move(keeping);
        if (kept) {
            photo = kept->path;
        } else {
            // The phone hears that its photo went unread before anything else of the answer.
            state->log(QStringLiteral("a question's photo from the phone wasn't kept"));
            const bool alone = ask.text.trimmed().isEmpty();
            if (alone) {
                const QString error = QStringLiteral("The photo couldn't be read: ") + kept.error();
                Handled::end(entry, error);
                QCoro::Task<void> finishing = finish(state, std::move(channel), ask.id, error);
                co_await std::move(finishing);
                co_return true;
            }
            QCoro::Task<bool> telling =
                reply(state, channel,
                      event::Card{ask.id, QStringLiteral("The photo couldn't be read"),
                                  kept.error() + QStringLiteral(" The question is answered without it."),
                                  QStringLiteral("exclamationmark.triangle.fill")});
            (void)co_await std::move(telling);
            // Nor does the agent answer as if it had seen one.
            text += QStringLiteral("\n\n(A photo came with this question, but it couldn't be read, so it isn't attached.)");
        }
    }
    QPointer<PhoneQuestions> questions(state->questions.get());
    if (questions) {
        QCoro::Task<void> asking = questions->ask(ask.id, text, photo, channel, device, false);
        co_await std::move(asking);
    }
    Handled::end(entry, std::nullopt);
    co_return true;
}

QCoro::Task<bool> photo(StatePtr state, std::shared_ptr<LinkChannel> channel, QUuid device, request::Photo photo)
{
    if (co_await repeated(state, channel, photo.id))
        co_return true;
    const std::shared_ptr<Handled::Entry> entry = state->handled.begin(photo.id.value);
    const Identifier id = photo.id;
    QCoro::Task<std::expected<KeptPhoto, QString>> keeping = keep(state, std::move(photo.image.data));
    const std::expected<KeptPhoto, QString> kept = co_await std::move(keeping);
    const auto done = [&](std::optional<QString> error) -> QCoro::Task<void> {
        Handled::end(entry, error);
        return finish(state, channel, id, std::move(error));
    };
    if (!kept) {
        state->log(QStringLiteral("a photo from the phone wasn't kept"));
        co_await done(kept.error());
        co_return true;
    }
    const PhoneRequests::Stores &s = state->stores;
    QString text;
    if (s.documentText) {
        QCoro::Task<QString> reading = s.documentText(kept->path);
        text = co_await std::move(reading);
    }
    if (!text.trimmed().isEmpty() && s.readNow) {
        const QDateTime now = state->now();
        const MailItem mail = photoMailItem(kept->path, text, now);
        QCoro::Task<std::optional<QList<MailSense::Reading>>> understanding = s.readNow(mail, now);
        const QList<MailSense::Reading> readings = (co_await std::move(understanding)).value_or(QList<MailSense::Reading>{});
        for (const MailSense::Reading &reading : readings) {
            if (!isUsableReading(reading))
                continue;
            const HomeRegion home = state->home();
            if (const std::optional<Expense> expense = receiptExpense(reading, kept->digest, now, home)) {
                const std::expected<int, QString> added = s.ledger.add({*expense});
                if (!added) {
                    co_await done(QStringLiteral("The receipt couldn't be saved in Money: ") + added.error());
                    co_return true;
                }
                if (*added > 0) {
                    state->log(QStringLiteral("receipt noted from a photo"));
                    state->changed(QStringLiteral("money"));
                } else {
                    state->log(QStringLiteral("receipt from a photo was already there"));
                }
                if (s.routeReading && s.life.isOn(LifeFeature::Receipts)) {
                    QCoro::Task<std::optional<FileRouteOutcome>> routing =
                        s.routeReading(FileReading{reading, kept->path, text, mail, false, now});
                    (void)co_await std::move(routing);
                }
                const QString title = expense->merchant + QStringLiteral(" · ")
                    + moneyString(expense->amount, expense->currency, home.region);
                const QString detail = (*added > 0 ? QStringLiteral("Added to Money · ") : QStringLiteral("Already in Money · "))
                    + categoryTitle(expense->category);
                QCoro::Task<bool> carding =
                    reply(state, channel, event::Card{id, title, detail, QStringLiteral("receipt.fill")});
                (void)co_await std::move(carding);
                co_await done(std::nullopt);
                co_return true;
            }
            if (isBookableReceipt(reading)) {
                // A receipt in a currency nothing here names: not booked in a guessed one, and not
                // taken for a meal or a paper either.
                state->log(QStringLiteral("a receipt from a photo names a currency this computer doesn't know"));
                co_await done(QStringLiteral("That receipt's currency (%1) isn't one this computer knows, so it wasn't "
                                             "added to Money.")
                                  .arg(reading.currency.value_or(QString()).trimmed().left(16)));
                co_return true;
            }
            if (!s.routeReading)
                continue;
            QCoro::Task<std::optional<FileRouteOutcome>> routing =
                s.routeReading(FileReading{reading, kept->path, text, mail, false, now});
            const std::optional<FileRouteOutcome> outcome = co_await std::move(routing);
            if (!outcome || std::holds_alternative<FileOutcome::Nothing>(*outcome))
                continue;
            const std::optional<std::pair<QString, QString>> notice = FileRouterText::notice(*outcome, kept->path, std::nullopt);
            if (!notice || notice->first.isEmpty())
                continue;
            if (std::holds_alternative<FileOutcome::Unsaved>(*outcome)) {
                state->log(QStringLiteral("a paper from a photo wasn't saved"));
            } else {
                state->log(QStringLiteral("a paper filed from a photo"));
                state->changed(QStringLiteral("paperwork"));
            }
            QCoro::Task<bool> carding =
                reply(state, channel, event::Card{id, notice->first, notice->second, paperSymbol(reading.kind)});
            (void)co_await std::move(carding);
            co_await done(std::nullopt);
            co_return true;
        }
    }
    // No paper: read as a meal and logged in the food log, as a photo dropped on the health page.
    if (s.readMealPhoto) {
        QCoro::Task<std::expected<std::variant<food::Meal, food::NotFood>, QString>> reading = s.readMealPhoto(kept->path);
        const std::expected<std::variant<food::Meal, food::NotFood>, QString> read = co_await std::move(reading);
        if (!read)
            state->log(QStringLiteral("a photo from the phone wasn't read as a meal: ") + read.error());
        if (read && std::holds_alternative<food::Meal>(*read)) {
            const food::Meal meal = std::get<food::Meal>(*read);
            state->log(QStringLiteral("meal logged from a photo: %1 foods").arg(meal.items.size()));
            state->changed(QStringLiteral("health"));
            // The meal's small picture and the day's totals are read off the main thread.
            food::MealStore *meals = s.meals ? s.meals() : nullptr;
            health::HealthStore *health = s.health ? s.health() : nullptr;
            const SettingsStore *settings = &s.settings;
            const QDateTime now = state->now();
            QFuture<std::pair<MealSnapshot, QString>> making =
                QtConcurrent::run(&state->pool, [meal, meals, health, settings, now] {
                    const UserProfile profile = UserProfile::load(*settings);
                    const food::NutritionGoals goals = food::NutritionGoals::load(*settings, health, profile, now);
                    const food::Nutrients eaten = meals ? meals->totals(now) : meal.total();
                    return std::pair{mealSnapshot(meal, meals),
                                     todayFoodLine(eaten, goals, profile.hideCalories.value_or(false))};
                });
            const std::pair<MealSnapshot, QString> made = co_await making;
            QCoro::Task<bool> mealSent = reply(state, channel, event::Meal{id, made.first});
            (void)co_await std::move(mealSent);
            QCoro::Task<bool> lineSent = reply(state, channel, event::Text{id, made.second});
            (void)co_await std::move(lineSent);
            co_await done(std::nullopt);
            co_return true;
        }
    }
    // Nothing this computer files or logs: the agent looks at it as a meal (with no meal reader
    // here, as a photo), asking the phone before every change.
    if (!state->questions) {
        co_await done(QStringLiteral("This computer couldn't tell what the photo shows."));
        co_return true;
    }
    QPointer<PhoneQuestions> questions(state->questions.get());
    if (questions) {
        const QString question = s.readMealPhoto ? mealQuestion(kept->path) : photoQuestion(kept->path);
        QCoro::Task<void> asking = questions->ask(id, question, kept->path, channel, device, true);
        co_await std::move(asking);
    }
    Handled::end(entry, std::nullopt);
    co_return true;
}

} // namespace

PhoneRequests::PhoneRequests(Stores stores, QObject *parent)
    : QObject(parent)
    , m_state(std::make_shared<State>(std::move(stores)))
{
    if (const std::optional<Questions> &q = m_state->stores.questions)
        m_state->questions = std::make_unique<PhoneQuestions>(
            PhoneQuestions::Parts{q->ports, q->journal, q->socketPath, m_state->stores.isAllowed, kConfirmLimit, kAnswerPoll,
                                  m_state->stores.meals, &m_state->pool});
}

PhoneRequests::~PhoneRequests()
{
    shutDown();
}

RequestHandler PhoneRequests::handler()
{
    QPointer<PhoneRequests> self(this);
    return [self](LinkRequest request, std::shared_ptr<LinkChannel> channel, QUuid device) -> QCoro::Task<bool> {
        if (!self)
            return []() -> QCoro::Task<bool> { co_return false; }();
        return self->handle(std::move(request), std::move(channel), device);
    };
}

void PhoneRequests::shutDown()
{
    if (m_state->questions)
        m_state->questions->shutDown();
    m_state->pool.waitForDone();
}

int PhoneRequests::waitingConfirmations() const
{
    return m_state->questions ? m_state->questions->waiting() : 0;
}

QCoro::Task<bool> PhoneRequests::handle(LinkRequest request, std::shared_ptr<LinkChannel> channel, QUuid device)
{
    StatePtr state = m_state;
    if (request.as<request::Money>())
        return money(state, std::move(channel));
    if (request.as<request::Today>())
        return today(state, std::move(channel));
    if (request.as<request::Health>())
        return healthPage(state, std::move(channel));
    if (const auto *edit = request.as<request::EditMeal>())
        if (food::MealStore *meals = state->stores.meals ? state->stores.meals() : nullptr)
            return editMeal(state, std::move(channel), *edit, *meals);
    if (const auto *log = request.as<request::Log>(); log && log->entry.kind == QLatin1String("payment"))
        return payment(state, std::move(channel), *log);
    if (const auto *log = request.as<request::Log>())
        if (health::HealthStore *store = state->stores.health ? state->stores.health() : nullptr)
            return note(state, std::move(channel), *log, *store);
    if (const auto *c = request.as<request::Choose>())
        if (morning::YourDayModel *model = state->stores.yourDay ? state->stores.yourDay() : nullptr)
            return choose(state, std::move(channel), *c, *model);
    if (const auto *u = request.as<request::Unlog>())
        return unlog(state, std::move(channel), *u);
    if (const auto *kit = request.as<request::HealthKit>())
        if (health::HealthStore *store = state->stores.health ? state->stores.health() : nullptr)
            return healthBatch(state, std::move(channel), *kit, *store);
    if (const auto *a = request.as<request::Ask>())
        return ask(state, std::move(channel), device, *a);
    if (const auto *p = request.as<request::Photo>())
        return photo(state, std::move(channel), device, *p);
    if (const auto *answer = request.as<request::Answer>()) {
        // Nothing is sent back; an answer for another session's confirmation changes nothing.
        if (state->questions)
            (void)state->questions->answer(answer->confirm.value, answer->yes, channel.get());
        return []() -> QCoro::Task<bool> { co_return true; }();
    }
    // Health data without the health store, meal corrections without the food log, choices
    // without your day: nothing here answers them.
    return []() -> QCoro::Task<bool> { co_return false; }();
}

} // namespace mivel::phone
