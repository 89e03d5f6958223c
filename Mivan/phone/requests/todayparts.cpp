#include "phone/requests/todayparts.h"

#include "app/looseends.h"
#include "app/skeletondate.h"
#include "life/lifefeature.h"
#include "money/bills.h"
#include "money/billexpense.h"
#include "money/moneystore.h"
#include "morning/yourday.h"
#include "paperwork/order.h"
#include "phone/phonerequests.h"
#include "phone/requests/healthsnapshot.h"
#include "phone/requests/moneysnapshot.h"
#include "trips/passes/boardingpassstore.h"
#include "trips/tripautopilot.h"
#include "trips/tripstore.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include <fcntl.h>
#include <unistd.h>

namespace mivel::phone {

namespace {

QString localText(const QDateTime &when, const char *skeleton, const QString &fallback)
{
    const QDateTime local = when.toLocalTime();
    const QLocale locale;
    return skeletonText(local.date(), local.time(), skeleton, locale).value_or(locale.toString(local, fallback));
}

std::optional<QString> statusText(const std::optional<Order::Status> &status)
{
    if (!status)
        return std::nullopt;
    QString label = orderStatusLabel(*status);
    if (label.isEmpty())
        return std::nullopt;
    return label;
}

std::optional<Whole> statusStep(const std::optional<Order::Status> &status)
{
    if (!status)
        return std::nullopt;
    switch (*status) {
    case Order::Status::Ordered:
        return Whole(0);
    case Order::Status::Shipped:
        return Whole(1);
    case Order::Status::InTransit:
        return Whole(2);
    case Order::Status::OutForDelivery:
        return Whole(3);
    case Order::Status::Delivered:
        return Whole(4);
    case Order::Status::Returned:
    case Order::Status::Cancelled:
        break;
    }
    return std::nullopt;
}

QString formatName(BoardingPass::Format format)
{
    switch (format) {
    case BoardingPass::Format::Pdf417:
        return QStringLiteral("pdf417");
    case BoardingPass::Format::Aztec:
        return QStringLiteral("aztec");
    case BoardingPass::Format::Qr:
        return QStringLiteral("qr");
    case BoardingPass::Format::Code128:
        return QStringLiteral("code128");
    }
    return QStringLiteral("pdf417");
}

QString needName(VisaCheck::Need need)
{
    switch (need) {
    case VisaCheck::Need::None:
        return QStringLiteral("none");
    case VisaCheck::Need::Authorisation:
        return QStringLiteral("authorisation");
    case VisaCheck::Need::OnArrival:
        return QStringLiteral("onArrival");
    case VisaCheck::Need::Visa:
        return QStringLiteral("visa");
    case VisaCheck::Need::Unsure:
        break;
    }
    return QStringLiteral("unsure");
}

// A kept wallet pass file: a regular file (never through a link) of at most the cap, read whole.
std::optional<QByteArray> walletFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    const QFileInfo info(path);
    if (!info.isFile() || file.size() <= 0 || file.size() > kLargestWalletFile)
        return std::nullopt;
    QByteArray bytes = file.read(kLargestWalletFile + 1);
    if (bytes.isEmpty() || bytes.size() > kLargestWalletFile)
        return std::nullopt;
    return bytes;
}

QList<Trip> sureTrips(const QList<Trip> &trips)
{
    QList<Trip> out;
    for (const Trip &t : trips)
        if (t.confidence == Confidence::High)
            out << t;
    return out;
}

} // namespace

TodaySnapshot::Line parcelLine(const Order &order, const QDateTime &now)
{
    TodaySnapshot::Line line;
    line.symbol = QStringLiteral("shippingbox.fill");
    line.title = order.merchant;
    if (order.items && !order.items->isEmpty())
        line.title += QStringLiteral(" · ") + order.items->first();
    QStringList detail;
    if (const std::optional<QString> status = statusText(order.status))
        detail << *status;
    if (const std::optional<QString> eta = order.etaText(now))
        detail << *eta;
    line.detail = detail.join(QStringLiteral(" · "));
    line.step = statusStep(order.status);
    return line;
}

QString returnByText(const QDateTime &deadline)
{
    return QStringLiteral("by ") + localText(deadline, "EEEdMMM", QStringLiteral("ddd d MMM"));
}

TodaySnapshot::Line billLine(const Bill &bill, const QDateTime &now, std::span<const BillExpense> expenses,
                             const HomeRegion &home)
{
    TodaySnapshot::Line line;
    line.symbol = QStringLiteral("bolt.fill");
    line.title = bill.payee + QStringLiteral(" bill");
    QStringList detail;
    if (bill.amount && std::isfinite(*bill.amount)) {
        const QString currency = bill.currency && !bill.currency->trimmed().isEmpty() ? *bill.currency : home.homeCurrency();
        const QString amount = moneyString(*bill.amount, currency, home.region);
        if (!amount.isEmpty())
            detail << amount;
    }
    detail << bill.dueState(now, expenses).text();
    line.detail = detail.join(QStringLiteral(" · "));
    return line;
}

QList<TodaySnapshot::Line> looseEndLines(const TodaySources &sources, const QDateTime &now)
{
    QList<TodaySnapshot::Line> lines;
    if (sources.looseEnds && sources.life.isOn(LifeFeature::LooseEnds))
        for (const LooseEnd &end : sources.looseEnds->open().mid(0, kMostLooseEnds))
            lines << TodaySnapshot::Line{QStringLiteral("person.crop.circle.badge.questionmark"),
                                         end.person + QStringLiteral(" is waiting"), end.subject, std::nullopt};
    if (sources.life.isOn(LifeFeature::Bills)) {
        const std::vector<Bill> due = sources.bills.dueSoon(kBillDays, now);
        if (!due.empty()) {
            const std::vector<BillExpense> expenses = sources.ledger.payments();
            for (const Bill &b : due)
                lines << billLine(b, now, expenses, sources.home);
        }
    }
    if (sources.orders && sources.life.isOn(LifeFeature::Orders)) {
        qsizetype returns = 0;
        for (const Order &o : sources.orders->returnsOpen(now)) {
            if (returns == kMostReturns)
                break;
            if (o.mightReturn != true)
                continue;
            ++returns;
            const std::optional<QDateTime> deadline = o.returnDeadline();
            lines << TodaySnapshot::Line{QStringLiteral("arrow.uturn.backward"), QStringLiteral("Return to ") + o.merchant,
                                         deadline ? returnByText(*deadline) : QString(), std::nullopt};
        }
    }
    return lines;
}

QString checkInText(const QDateTime &opens, const QDateTime &now)
{
    if (now >= opens)
        return QStringLiteral("Check-in open");
    return QStringLiteral("Check-in ") + localText(opens, "EEEjmm", QStringLiteral("ddd HH:mm"));
}

std::optional<TodaySnapshot::Line> tripLine(const QList<Trip> &upcoming, const QDateTime &now)
{
    for (const Trip &t : upcoming) {
        if (t.confidence != Confidence::High || !(t.departs < now.addSecs(kTripLineSeconds)))
            continue;
        TodaySnapshot::Line line;
        line.symbol = t.kind == Trip::Kind::Train ? QStringLiteral("tram.fill") : QStringLiteral("airplane");
        line.title = t.title();
        if (!t.number.isEmpty())
            line.title += QStringLiteral(" · ") + t.number;
        line.detail = localText(t.departs, "EEEdMMMjmm", QStringLiteral("ddd d MMM HH:mm"));
        if (const std::optional<QDateTime> opens = TripAutopilot::checkInOpens(t)) {
            if (now >= *opens)
                line.detail += QStringLiteral(" · check-in open");
            else
                line.detail += QStringLiteral(" · check-in ") + localText(*opens, "EEEjmm", QStringLiteral("ddd HH:mm"));
        }
        return line;
    }
    return std::nullopt;
}

TodaySnapshot::TripCard tripCard(const Trip &trip, const QDateTime &now, const QList<Trip> &trips,
                                 const std::optional<VisaCheck::Known> &entries)
{
    TodaySnapshot::TripCard card;
    card.id = trip.id();
    card.flight = trip.kind == Trip::Kind::Flight;
    card.title = trip.title();
    card.carrier = trip.carrier;
    card.number = trip.number;
    card.from = trip.from.code;
    card.fromCity = trip.from.city;
    card.to = trip.to.code;
    card.toCity = trip.to.city;
    card.departs = Instant::of(trip.departs);
    if (trip.arrives)
        card.arrives = Instant::of(*trip.arrives);
    card.seat = trip.seat;
    card.terminal = trip.terminal;
    card.gate = trip.gate;
    card.booking = trip.confirmation;
    if (const std::optional<QDateTime> opens = TripAutopilot::checkInOpens(trip))
        card.checkIn = checkInText(*opens, now);
    if (entries) {
        if (const auto known = VisaCheck::known(trip, trips, *entries)) {
            const auto &[question, answer] = *known;
            card.visa = VisaCheck::headline(answer, question);
            card.visaNeed = needName(answer.need);
            if (!answer.note.isEmpty())
                card.visaNote = answer.note;
            if (const std::optional<QUrl> source = answer.officialSource())
                card.visaSource = source->toString();
        }
    }
    return card;
}

std::optional<QList<TodaySnapshot::BoardingPass>> boardingPasses(const BoardingPassStore &passes, const QDateTime &now)
{
    const QList<BoardingPass> coming = passes.upcoming(now);
    if (coming.isEmpty())
        return std::nullopt;
    QList<TodaySnapshot::BoardingPass> out;
    for (const BoardingPass &p : coming.mid(0, kMostPasses)) {
        TodaySnapshot::BoardingPass pass;
        pass.id = p.id;
        pass.title = p.title();
        pass.detail = p.detail();
        if (p.departs)
            pass.departs = Instant::of(*p.departs);
        pass.format = formatName(p.format);
        pass.code = p.code;
        if (const std::optional<QString> path = passes.walletPath(p))
            if (std::optional<QByteArray> bytes = walletFile(*path))
                pass.wallet = Bytes(std::move(*bytes));
        out << pass;
    }
    return out;
}

QList<TodaySnapshot::Line> weekLines(const WeekBrief &brief)
{
    QList<TodaySnapshot::Line> lines;
    for (const QList<WeekBrief::Item> *items :
         {&brief.trips, &brief.money, &brief.parcels, &brief.home, &brief.health, &brief.waiting}) {
        for (const WeekBrief::Item &item : *items) {
            if (lines.size() == kMostWeekLines)
                return lines;
            lines << TodaySnapshot::Line{item.symbol, item.title, item.detail, std::nullopt};
        }
    }
    return lines;
}

bool isWeekBriefDay(const LifeSettings &life, const QDateTime &now)
{
    // Qt counts Monday as 1 and Sunday as 7; the setting counts Sunday as 1.
    const int weekday = now.toLocalTime().date().dayOfWeek() % 7 + 1;
    return weekday == life.weekBriefWeekday();
}

QCoro::Task<std::optional<QList<TodaySnapshot::Line>>>
weekLines(const LifeSettings &life, std::function<QCoro::Task<WeekBrief>(QDateTime now)> build, QDateTime now)
{
    if (!build || !life.isOn(LifeFeature::WeekBrief) || !isWeekBriefDay(life, now))
        co_return std::nullopt;
    QCoro::Task<WeekBrief> building = build(now);
    const WeekBrief brief = co_await std::move(building);
    co_return weekLines(brief);
}

QCoro::Task<TodaySnapshot> todaySnapshot(TodaySources sources, QDateTime now)
{
    TodaySnapshot snapshot;
    snapshot.date = Instant::of(now);
    snapshot.evening = now.toLocalTime().time().hour() >= sources.eveningHour;
    snapshot.currency = sources.home.homeCurrency();
    snapshot.readinessTint = readinessWords(health::Readiness::Tier::Unknown).tint;

    std::optional<brief::Brief> dayBrief;
    if (sources.brief) {
        QCoro::Task<brief::Brief> building = sources.brief(now, snapshot.evening);
        dayBrief = co_await std::move(building);
        fillBrief(snapshot, *dayBrief);
    }

    // The stores' figures, off the main thread when a pool is given.
    const FigureSources figureSources = sources.figures;
    const auto readFigures = [figureSources, now] {
        TodaySnapshot figures;
        fillFigures(figures, figureSources, now);
        return figures;
    };
    TodaySnapshot figures;
    if (sources.pool) {
        QFuture<TodaySnapshot> reading = QtConcurrent::run(sources.pool, readFigures);
        figures = co_await reading;
    } else {
        figures = readFigures();
    }
    snapshot.recovery = figures.recovery;
    snapshot.readiness = figures.readiness;
    snapshot.readinessTint = figures.readinessTint;
    snapshot.sleepHours = figures.sleepHours;
    snapshot.calories = figures.calories;
    snapshot.protein = figures.protein;
    snapshot.calorieGoal = figures.calorieGoal;
    snapshot.proteinGoal = figures.proteinGoal;
    snapshot.spentToday = figures.spentToday;
    snapshot.spentMonth = figures.spentMonth;
    if (figureSources.ledger)
        snapshot.currency = figures.currency;

    if (sources.documents)
        snapshot.renewals = renewals(*sources.documents, now);
    if (sources.orders && sources.life.isOn(LifeFeature::Orders)) {
        QList<TodaySnapshot::Line> parcels;
        for (const Order &o : sources.orders->onTheWay(now)) {
            if (parcels.size() == kMostParcels)
                break;
            parcels << parcelLine(o, now);
        }
        snapshot.parcels = parcels;
    }
    snapshot.looseEnds = looseEndLines(sources, now);

    QList<Trip> sure;
    if (sources.life.isOn(LifeFeature::Trips) && sources.trips) {
        QCoro::Task<QList<Trip>> gathering = sources.trips->upcoming(now, kTripDays, false);
        const QList<Trip> upcoming = co_await std::move(gathering);
        snapshot.trip = tripLine(upcoming, now);
        sure = sureTrips(upcoming);
    }

    // Your day, once its picks are live.
    if (sources.picksLive && sources.yourDay && sources.picksLive(now)) {
        if (QPointer<morning::YourDayModel> model = sources.yourDay()) {
            model->refreshAt(now, false);
            // The day's money part is worked out on a worker: the picks are read once it is in.
            if (model->working())
                co_await qCoro(model.get(), &morning::YourDayModel::refreshed, std::chrono::seconds(10));
            if (model)
                snapshot.yourDay = dayItems(model->day().items, sources.outcomes ? sources.outcomes() : nullptr);
        }
    }

    if (sources.life.isOn(LifeFeature::Trips) && sources.passes)
        snapshot.boardingPasses = boardingPasses(*sources.passes, now);

    {
        QCoro::Task<std::optional<QList<TodaySnapshot::Line>>> week = weekLines(sources.life, sources.weekBrief, now);
        snapshot.week = co_await std::move(week);
    }

    // The dashboard's overview of the same brief and trips.
    if (sources.overviewStores) {
        const auto readStores = [read = sources.overviewStores, now, sure] { return read(now, sure); };
        overview::Inputs in;
        if (sources.pool) {
            QFuture<overview::Inputs> reading = QtConcurrent::run(sources.pool, readStores);
            in = co_await reading;
        } else {
            in = readStores();
        }
        in.now = now;
        in.clock = TripClock::desktop(); // the dashboard's own zone, locale and clock format
        in.trips = sure;
        if (sources.overviewDay)
            sources.overviewDay(in);
        if (dayBrief)
            in.brief = dayBrief;
        fillSections(snapshot, in);
    }
    if (sources.findings)
        if (const QList<health::LifeFinding> noticed = health::beyondHealth(sources.findings()); !noticed.isEmpty())
            snapshot.noticed = noticed.first().title;
    if (!sure.isEmpty()) {
        std::optional<VisaCheck::Known> entries;
        if (sources.entryAnswers && sources.life.isVisaCheckOn())
            entries = sources.entryAnswers();
        QList<TodaySnapshot::TripCard> cards;
        for (const Trip &t : sure.mid(0, kMostTripCards))
            cards << tripCard(t, now, sure, entries);
        snapshot.trips = cards;
    }
    co_return snapshot;
}

} // namespace mivel::phone
