#include "morning/morningmodel.h"

#include "app/skeletondate.h"
#include "app/undojournal.h"
#include "agent/tools/undobarmodel.h"
#include "brief/briefevent.h"
#include "day/todaymodel.h"
#include "healthcoach/readiness.h"
#include "healthstore/healthnumbers.h"
#include "money/brands.h"
#include "money/moneytext.h"
#include "proactive/planclashes.h"
#include "signals/signalviews.h"
#include "trips/tripvalue.h"
#include "voice/speaker.h"
#include "money/moneywatch.h"

#include <QLocale>
#include <QPointer>
#include <QQmlEngine>

#include <cmath>
#include <algorithm>

namespace mivel::morning {
namespace {

QString dayWords(const QDate &day, const QLocale &locale)
{
    if (locale.language() != QLocale::C)
        if (std::optional<QString> text = skeletonText(day, QTime(12, 0), "EEEEMMMMd", locale))
            return *text;
    return locale.dayName(day.dayOfWeek(), QLocale::LongFormat) + QStringLiteral(", ") + QString::number(day.day()) + u' '
        + locale.monthName(day.month(), QLocale::LongFormat);
}

QVariantMap chipMap(const Chip &chip)
{
    return {{QStringLiteral("symbol"), chip.symbol}, {QStringLiteral("text"), chip.text}, {QStringLiteral("tint"), chip.tint}};
}

// The brief's day: the day it was made for on the user's clock (an evening brief: tomorrow's).
QDate briefDay(const MorningBrief &day, const TripClock &clock, const QDateTime &now)
{
    const QTimeZone zone = clock.userZone();
    QDate date = (day.brief.date.isValid() ? day.brief.date : now).toTimeZone(zone).date();
    if (day.brief.evening && day.brief.evening->wake.isValid())
        date = day.brief.evening->wake.toTimeZone(zone).date();
    return date;
}

} // namespace

MorningModel::MorningModel(MorningBrief day, MorningServices services, QObject *parent)
    : QObject(parent)
    , m_day(std::move(day))
    , m_services(std::move(services))
{
    auto *bar = new UndoBarModel(this);
    m_undoBar = bar;
    QQmlEngine::setObjectOwnership(bar, QQmlEngine::CppOwnership);
    // The sample's promise settles into nothing: its verdicts are kept nowhere.
    brief::PromiseMarks *marks = m_day.sample ? &m_sampleMarks : m_services.marks;
    for (const brief::Promise &promise : std::as_const(m_day.brief.promises)) {
        if (!marks)
            break;
        brief::BriefPromiseRowServices rowServices;
        rowServices.marks = marks;
        rowServices.reloadDashboard = m_services.reloadDashboard;
        rowServices.settled = [this](Undoable undo) { offer(std::move(undo)); };
        rowServices.now = m_services.now;
        rowServices.arguments = m_services.arguments;
        auto *row = new brief::BriefPromiseRowModel(promise, std::move(rowServices), this);
        QQmlEngine::setObjectOwnership(row, QQmlEngine::CppOwnership);
        m_promiseRows << row;
    }
    if (m_day.move.shows() && !m_day.brief.evening && !m_day.sample && m_services.coach && m_services.bookMove) {
        MoveServices move;
        move.settings = m_services.coach;
        move.now = m_services.now;
        move.clock = m_services.clock;
        move.book = m_services.bookMove;
        move.undo = m_services.undo;
        move.activity = m_services.activity;
        // A booking (or its undo) shows in the card's day at once, and the dashboard reloads.
        move.changed = [this, reload = m_services.reloadDashboard] {
            showMovement();
            if (reload)
                reload();
        };
        m_movement = new MoveSuggestion(m_day.move, m_day.readiness, coachEvents(m_day.brief.events), std::move(move), this);
        // A session booked before the card opened is in the brief's calendar already.
        if (const std::optional<PlannedMove> &booked = m_movement->plannedMove())
            m_movementEvent = booked->eventID;
        QQmlEngine::setObjectOwnership(m_movement, QQmlEngine::CppOwnership);
    }
    // The unsure findings, each leaving the list once its row has said thanks.
    if (m_services.signalMarks && !m_day.sample && !m_day.brief.evening)
        for (const Maybe &maybe : std::as_const(m_day.maybes)) {
            auto *row = new MaybeRowModel(maybe, *m_services.signalMarks, [this](const QString &id) {
                const auto found = std::find_if(m_maybeRows.begin(), m_maybeRows.end(),
                                                [&](const MaybeRowModel *r) { return r->maybeId() == id; });
                if (found == m_maybeRows.end())
                    return;
                MaybeRowModel *gone = *found;
                m_maybeRows.erase(found);
                // The row's own timer called this: it goes once the call has returned.
                gone->deleteLater();
                Q_EMIT maybesChanged();
            }, this);
            QQmlEngine::setObjectOwnership(row, QQmlEngine::CppOwnership);
            m_maybeRows << row;
        }
    // The evening's travel papers: the entry warnings of its trips, as the today page lists them.
    if (m_day.brief.evening && !m_day.sample && m_services.entryFlags && m_services.handled) {
        day::NeedInputs in;
        in.now = m_services.now();
        in.clock = m_services.clock();
        in.trips = m_day.trips;
        in.entry = m_services.entryFlags(m_day.trips, in.now);
        m_entries = day::entryRows(in, {});
        // The panel opens no trip: the row's help is the warning alone.
        for (day::NeedRow &row : m_entries) {
            row.help = day::sentences({row.flag->headline, row.flag->note});
            row.tap.clear();
        }
    }
    rebuild(m_services.now());
    m_minute.setInterval(std::chrono::seconds(30));
    connect(&m_minute, &QTimer::timeout, this, [this] { rebuild(m_services.now()); });
    m_minute.start();
    if (m_services.speaker) {
        QPointer<Speaker> speaker(m_services.speaker);
        connect(speaker, &Speaker::speakingChanged, this, [this, speaker] {
            const bool on = speaker && speaker->speaking();
            if (!on && m_speaking) {
                m_speaking = false;
                // A voice that couldn't be used, or failed part-way, says why in the window.
                m_speechProblem = speaker ? speaker->problem() : QString();
                Q_EMIT speakingChanged();
            }
        });
    }
}

MorningModel::~MorningModel()
{
    shutDown();
}

void MorningModel::shutDown()
{
    m_minute.stop();
    if (m_speaking && m_services.speaker) {
        m_speaking = false;
        m_services.speaker->stop();
    }
}

QString MorningModel::dateText() const
{
    const TripClock clock = m_services.clock();
    return dayWords(m_day.recapOf ? *m_day.recapOf : briefDay(m_day, clock, m_services.now()), clock.locale);
}

QVariantMap MorningModel::weather() const
{
    const std::optional<WeatherLines> lines = weatherLines(m_day);
    if (!lines)
        return {};
    return {{QStringLiteral("symbol"), lines->symbol},
            {QStringLiteral("now"), lines->now},
            {QStringLiteral("line"), lines->line},
            {QStringLiteral("place"), lines->place}};
}

QVariantList MorningModel::chips() const
{
    const TripClock clock = m_services.clock();
    QVariantList list;
    const QList<Chip> chips = evening() ? eveningChips(m_day, clock) : dayChips(m_day, m_services.now(), clock);
    for (const Chip &chip : chips)
        list << chipMap(chip);
    return list;
}

QString MorningModel::timelineTitle() const
{
    return evening() ? QStringLiteral("Tomorrow") : QStringLiteral("Your day");
}

QString MorningModel::timelineEmpty() const
{
    // Unread calendars are not an empty day.
    if (m_day.brief.calendarBlocked)
        return QStringLiteral("Your calendars can't be read.");
    return evening() ? QStringLiteral("Nothing on tomorrow's calendar yet.")
                     : QStringLiteral("Nothing on your calendar — the day is yours.");
}

bool MorningModel::showsTimeline() const
{
    // The morning form leaves the section out when the calendar is empty but a note says why.
    return evening() || !(m_day.brief.events.isEmpty() && !m_day.brief.notes.isEmpty());
}

void MorningModel::rebuild(const QDateTime &now)
{
    const TripClock clock = m_services.clock();
    const bool showsNow = !evening();
    QVariantList rows;
    for (const TimelineLine &line :
         timelineLines(m_day.brief.events, showsNow, true, now, briefDay(m_day, clock, now), clock.userZone())) {
        QVariantMap row{{QStringLiteral("key"), line.key()}};
        switch (line.kind) {
        case TimelineLine::Kind::Now:
            row.insert(QStringLiteral("kind"), QStringLiteral("now"));
            break;
        case TimelineLine::Kind::Free:
            row.insert(QStringLiteral("kind"), QStringLiteral("free"));
            row.insert(QStringLiteral("title"), QStringLiteral("Free ") + clockText(line.from, clock) + QStringLiteral("–")
                                                    + clockText(line.to, clock) + QStringLiteral(" · ")
                                                    + freeLengthText(line.from.secsTo(line.to)));
            break;
        case TimelineLine::Kind::Event: {
            const brief::Event &e = line.event;
            QStringList detail;
            if (!e.allDay)
                detail << QStringLiteral("until ") + clockText(e.end, clock);
            if (!e.place.trimmed().isEmpty())
                detail << e.place.trimmed();
            const bool past = !e.allDay && e.end < now;
            const std::optional<int> soon = e.allDay ? std::nullopt : soonMinutes(e.start, now);
            row.insert(QStringLiteral("kind"), QStringLiteral("event"));
            row.insert(QStringLiteral("time"), e.allDay ? QStringLiteral("All day") : clockText(e.start, clock));
            row.insert(QStringLiteral("title"), e.title.trimmed().isEmpty() ? QStringLiteral("Busy") : e.title);
            row.insert(QStringLiteral("detail"), detail.join(QStringLiteral(" · ")));
            row.insert(QStringLiteral("tint"), e.tint.isEmpty() ? QString::fromLatin1(brief::kDefaultTint) : e.tint);
            row.insert(QStringLiteral("soon"), soon ? QStringLiteral("in %1 min").arg(*soon) : QString());
            // Join only for a meeting service's https link (the brief keeps no other), never
            // on an event that is over.
            row.insert(QStringLiteral("join"), e.join && !past ? *e.join : QString());
            row.insert(QStringLiteral("past"), past);
            row.insert(QStringLiteral("allDay"), e.allDay);
            break;
        }
        }
        rows << row;
    }
    if (rows != m_timeline) {
        m_timeline = rows;
        Q_EMIT minuteChanged();
    }
}

QVariantList MorningModel::reminders() const
{
    const TripClock clock = m_services.clock();
    const QDateTime now = m_services.now();
    QVariantList list;
    for (const brief::Reminder &r : m_day.brief.reminders) {
        if (m_done.contains(r.id))
            continue;
        const std::optional<DueLabel> label = dueLabel(r, now, clock);
        list << QVariantMap{{QStringLiteral("id"), r.id},
                            {QStringLiteral("title"), r.title},
                            {QStringLiteral("due"), label ? label->text : QString()},
                            {QStringLiteral("overdue"), label && label->overdue},
                            {QStringLiteral("dueLine"), r.due ? dueLine(*r.due, clock) : QString()},
                            {QStringLiteral("list"), r.list},
                            {QStringLiteral("notes"), r.notes}};
    }
    return list;
}

QList<QObject *> MorningModel::promises() const
{
    QList<QObject *> rows;
    for (brief::BriefPromiseRowModel *row : m_promiseRows)
        rows << row;
    return rows;
}

QObject *MorningModel::undoBar() const
{
    return m_undoBar;
}

void MorningModel::offer(Undoable undo)
{
    static_cast<UndoBarModel *>(m_undoBar)->offer(std::move(undo));
}

void MorningModel::tick(const QString &id)
{
    if (!canTick() || m_done.contains(id))
        return;
    for (const brief::Reminder &r : std::as_const(m_day.brief.reminders)) {
        if (r.id != id)
            continue;
        std::expected<Undoable, QString> done = m_services.complete(r);
        if (!done) {
            // The row stays; the section says why.
            m_todoProblem = QStringLiteral("Couldn't mark “") + r.title + QStringLiteral("” done: ") + done.error();
            Q_EMIT remindersChanged();
            return;
        }
        m_todoProblem.clear();
        m_done.insert(id);
        Q_EMIT remindersChanged();
        Undoable reopen;
        reopen.title = r.title + QStringLiteral(" — done");
        QPointer<MorningModel> self(this);
        reopen.run = [self, id, run = done->run]() -> std::expected<void, QString> {
            std::expected<void, QString> undone = run ? run() : std::expected<void, QString>{};
            // The row comes back only when its to-do is open again; a failure stays in the bar.
            if (undone && self) {
                self->m_done.remove(id);
                Q_EMIT self->remindersChanged();
            }
            return undone;
        };
        offer(std::move(reopen));
        if (m_services.reloadDashboard)
            m_services.reloadDashboard();
        return;
    }
}

QVariant MorningModel::trip() const
{
    if (m_day.trips.isEmpty())
        return {};
    return tripValue(m_day.trips.first());
}

QString MorningModel::tripTitle() const
{
    if (evening() || m_day.trips.size() <= 1)
        return QStringLiteral("Next trip");
    return QStringLiteral("Next trip · ") + QString::number(m_day.trips.size()) + QStringLiteral(" this week");
}

QString MorningModel::tripSymbol() const
{
    return !m_day.trips.isEmpty() && m_day.trips.first().kind == Trip::Kind::Train ? QStringLiteral("tram.fill")
                                                                                    : QStringLiteral("airplane");
}

QVariantMap MorningModel::tonight() const
{
    if (!m_day.brief.evening)
        return {};
    const TripClock clock = m_services.clock();
    const brief::Evening &e = *m_day.brief.evening;
    const double hours = std::isfinite(e.hours) ? e.hours : double(e.bedtime.secsTo(e.wake)) / 3600.0;
    const QString wake = clockText(e.wake, clock);
    // "for 7.5 h, up at 06:45"; without a number of hours, when to get up alone.
    const QString sleep = std::isfinite(hours) && hours > 0
                              ? QStringLiteral("for ") + health::numberText(hours) + QStringLiteral(" h, up at ") + wake
                              : QStringLiteral("up at ") + wake;
    return {{QStringLiteral("bedtime"), clockText(e.bedtime, clock)},
            {QStringLiteral("wake"), wake},
            {QStringLiteral("sleep"), sleep},
            {QStringLiteral("reason"), e.reason.isEmpty() ? QString() : QStringLiteral("For ") + e.reason + u'.'},
            {QStringLiteral("insight"), e.insight.value_or(QString())}};
}

QVariantMap MorningModel::mail() const
{
    if (!m_day.mail || m_day.mail->unread <= 0)
        return {};
    return {{QStringLiteral("unread"), m_day.mail->unread},
            {QStringLiteral("headline"), mailHeadline(m_day.mail->unread)},
            {QStringLiteral("lines"), mailLines(*m_day.mail)}};
}

QVariantMap MorningModel::work() const
{
    if (!m_day.work)
        return {};
    const WorkCard card = workCard(*m_day.work);
    QVariantList tiles;
    for (const WorkCard::Tile &t : card.tiles)
        tiles << QVariantMap{{QStringLiteral("title"), t.title}, {QStringLiteral("value"), t.value},
                             {QStringLiteral("symbol"), t.symbol}, {QStringLiteral("tint"), t.tint},
                             {QStringLiteral("note"), t.note}};
    QVariantList top;
    for (const WorkCard::Row &r : card.top)
        top << QVariantMap{{QStringLiteral("name"), r.name}, {QStringLiteral("time"), r.time},
                           {QStringLiteral("app"), r.bundleID.value_or(QString())}};
    QVariantMap map{{QStringLiteral("tiles"), tiles}, {QStringLiteral("top"), top}};
    if (card.bar)
        map.insert(QStringLiteral("bar"), QVariantList{(*card.bar)[0], (*card.bar)[1], (*card.bar)[2]});
    return map;
}

void MorningModel::openMail()
{
    if (canOpenMail())
        m_services.openMail();
}

QList<QObject *> MorningModel::maybes() const
{
    QList<QObject *> rows;
    for (MaybeRowModel *row : m_maybeRows)
        rows << row;
    return rows;
}

QVariantMap MorningModel::health() const
{
    if (!m_day.brief.health)
        return {};
    const brief::HealthNote &n = *m_day.brief.health;
    return {{QStringLiteral("title"), n.title},
            {QStringLiteral("detail"), n.detail},
            {QStringLiteral("symbol"), n.symbol},
            {QStringLiteral("tint"), n.tint}};
}

QVariantMap MorningModel::readiness() const
{
    if (!showsReadiness(m_day.readiness))
        return {};
    const ReadinessCard card = readinessCard(*m_day.readiness);
    QVariantList stats;
    for (const ReadinessCard::Stat &s : card.stats)
        stats << QVariantMap{{QStringLiteral("title"), s.title},
                             {QStringLiteral("value"), s.value},
                             {QStringLiteral("note"), s.note},
                             {QStringLiteral("symbol"), s.symbol},
                             {QStringLiteral("tint"), s.tint}};
    QVariantMap map{{QStringLiteral("title"), card.title},
                    {QStringLiteral("tint"), card.tint},
                    {QStringLiteral("source"), card.source},
                    {QStringLiteral("stats"), stats},
                    {QStringLiteral("notes"), card.notes}};
    if (card.score)
        map.insert(QStringLiteral("score"), *card.score);
    return map;
}

QObject *MorningModel::yourDay() const
{
    if (m_day.sample || !m_services.yourDay)
        return nullptr;
    QQmlEngine::setObjectOwnership(m_services.yourDay, QQmlEngine::CppOwnership);
    return m_services.yourDay;
}

QVariantMap MorningModel::food() const
{
    if (!m_day.food)
        return {};
    const FoodPart &f = *m_day.food;
    const QLocale locale;
    // Rounded halves away from zero, or the whole part; plain digits or the locale's groups.
    const auto rounded = [](double v) { return std::isfinite(v) ? qint64(std::llround(v)) : qint64(0); };
    const auto cut = [](double v) { return std::isfinite(v) ? qint64(std::trunc(v)) : qint64(0); };
    const auto tile = [](const QString &title, const QString &value, const char *symbol, const char *tint, const QString &note) {
        return QVariantMap{{QStringLiteral("title"), title},     {QStringLiteral("value"), value},
                           {QStringLiteral("symbol"), QString::fromLatin1(symbol)}, {QStringLiteral("tint"), QString::fromLatin1(tint)},
                           {QStringLiteral("note"), note}};
    };
    QVariantList tiles;
    // The profile's "Don't show calories" leaves the calories tile out.
    if (!f.hideCalories)
        tiles << tile(QStringLiteral("Calories"), locale.toString(rounded(f.total.calories)), "flame.fill", "#F97316",
                      QStringLiteral("of ") + locale.toString(cut(f.goals.calories)));
    tiles << tile(QStringLiteral("Protein"), QString::number(rounded(f.total.protein)) + QStringLiteral(" g"), "bolt.fill", "#8B5CF6",
                  QStringLiteral("of ") + QString::number(cut(f.goals.protein)) + QStringLiteral(" g"));
    tiles << tile(QStringLiteral("Meals"), QString::number(f.meals), "fork.knife", "#22C55E",
                  QStringLiteral("carbs ") + QString::number(rounded(f.total.carbs)) + QStringLiteral(" \u00B7 fat ")
                      + QString::number(rounded(f.total.fat)));
    QString nudge;
    if (f.total.protein < 0.7 * f.goals.protein && f.label == QLatin1String("Today"))
        nudge = QString::number(rounded(f.goals.protein - f.total.protein))
                + QStringLiteral(" g of protein to go \u2014 a yogurt, eggs or a shake would close it.");
    const QString title = evening() ? QStringLiteral("Food today") : QStringLiteral("Food ") + f.label.toLower();
    return {{QStringLiteral("title"), title}, {QStringLiteral("tiles"), tiles}, {QStringLiteral("nudge"), nudge}};
}

// ---- the plan ----

void MorningModel::togglePlan()
{
    if (!canPlan())
        return;
    m_planOpen = !m_planOpen;
    if (m_planOpen && !m_plan) {
        const QDateTime now = m_services.now();
        const UserProfile profile = m_services.profile ? m_services.profile() : UserProfile{};
        day::DayPlan plan = day::makePlan(m_day.brief, profile, now, m_services.clock().userZone());
        // A plan made again from the same brief leaves out what is already in the calendar.
        QSet<QString> planned;
        for (const brief::Event &e : std::as_const(m_day.brief.events))
            if (day::isPlanned(e))
                planned.insert(plannedItemId(e.notes));
        plan.blocks.removeIf([&](const day::PlanBlock &b) { return planned.contains(b.item.id); });
        if (plan.blocks.isEmpty() && !plan.empty && !planned.isEmpty())
            plan.empty = QStringLiteral("Your plan is already in today's calendar.");
        m_plan = std::move(plan);
    }
    Q_EMIT planChanged();
    if (m_planOpen)
        Q_EMIT planOpened();
}

QString MorningModel::planEmpty() const
{
    if (!m_plan || !m_plan->blocks.isEmpty())
        return {};
    return m_plan->empty.value_or(QStringLiteral("Nothing fits today — your calendar is full."));
}

QString MorningModel::planSummary() const
{
    if (!m_plan || m_plan->blocks.isEmpty())
        return {};
    qint64 taken = 0;
    for (const day::PlanBlock &b : m_plan->blocks)
        taken += b.start.secsTo(b.end);
    return QStringLiteral("Takes ") + health::hoursText(double(taken) / 3600.0) + QStringLiteral(" of your ")
        + health::hoursText(m_plan->free / 3600.0) + QStringLiteral(" free — the rest stays free.");
}

void MorningModel::leaveOut(const QString &key)
{
    if (!m_plan || m_planEntry || m_planBusy)
        return;
    if (m_plan->blocks.removeIf([&](const day::PlanBlock &b) { return b.item.id == key; }) > 0)
        Q_EMIT planChanged();
}

QVariantList MorningModel::planBlocks() const
{
    QVariantList list;
    if (!m_plan)
        return list;
    const TripClock clock = m_services.clock();
    for (const day::PlanBlock &b : m_plan->blocks)
        list << QVariantMap{{QStringLiteral("key"), b.item.id},
                            {QStringLiteral("title"), b.item.title},
                            {QStringLiteral("time"), clockText(b.start, clock)},
                            {QStringLiteral("why"), b.why + QStringLiteral(" \u00B7 ") + QString::number(b.item.minutes)
                                                        + QStringLiteral(" min")},
                            {QStringLiteral("symbol"), b.item.source == day::PlanItem::Source::Promise
                                                           ? QStringLiteral("quote.opening")
                                                           : QStringLiteral("checklist")}};
    return list;
}

QStringList MorningModel::planLeft() const
{
    QStringList left;
    if (m_plan)
        for (const day::PlanItem &item : m_plan->left)
            left << item.title;
    return left;
}

void MorningModel::addPlan()
{
    if (!canPlan() || m_planBusy || m_planEntry || !m_plan || m_plan->blocks.isEmpty())
        return;
    m_planBusy = true;
    Q_EMIT planChanged();
    const day::CalendarTarget target = m_services.target ? m_services.target() : day::CalendarTarget{};
    std::expected<day::Added, QString> added = day::addToCalendar(m_plan->blocks, *m_services.journal, target, m_services.write);
    m_planBusy = false;
    if (added && !added->problem.isEmpty()) {
        // Part of the plan couldn't be written and the rest was taken out again: what stayed
        // keeps its Undo, the problem is shown, and nothing is logged as planned.
        m_planEntry = added->undo;
        m_planProblem = added->problem;
    } else if (added) {
        m_planEntry = added->undo;
        m_planProblem.clear();
        if (m_services.activity) {
            ActivityEntry entry = day::planLogEntry(m_plan->blocks, added->undo, m_services.now(), m_services.clock());
            entry.origin = QStringLiteral("Daily Brief");
            m_services.activity->add(std::move(entry));
        }
        // The card's day shows the blocks it wrote at once: the timeline and the event count.
        for (qsizetype i = 0; i < m_plan->blocks.size() && i < added->events.size(); ++i) {
            const day::PlanBlock &block = m_plan->blocks.at(i);
            brief::Event written;
            written.uid = added->events.at(i);
            written.id = written.uid + QString::number(block.start.toSecsSinceEpoch());
            written.title = block.item.title;
            written.start = block.start;
            written.end = block.end;
            written.tint = QStringLiteral("#8B5CF6");
            m_day.brief.events << written;
            m_written << written.uid;
        }
        std::stable_sort(m_day.brief.events.begin(), m_day.brief.events.end(),
                         [](const brief::Event &a, const brief::Event &b) { return a.start < b.start; });
        rebuild(m_services.now());
    } else {
        m_planProblem = added.error();
    }
    Q_EMIT planChanged();
    if (added && m_services.reloadDashboard)
        m_services.reloadDashboard();
}

void MorningModel::showMovement()
{
    if (!m_movement)
        return;
    if (!m_movementEvent.isEmpty()) {
        m_day.brief.events.removeIf([&](const brief::Event &e) { return e.uid == m_movementEvent; });
        m_movementEvent.clear();
    }
    const std::optional<PlannedMove> &planned = m_movement->plannedMove();
    const std::optional<health::MovePlan> &plan = m_movement->plan();
    const bool inDay = planned && std::ranges::any_of(m_day.brief.events, [&](const brief::Event &e) {
        return e.uid == planned->eventID;
    });
    if (planned && plan && !inDay && !planned->eventID.isEmpty()) {
        brief::Event session;
        session.uid = planned->eventID;
        session.id = session.uid + QString::number(plan->start.toSecsSinceEpoch());
        session.title = UserProfile::shownName(plan->activity) + QStringLiteral(" \u00B7 Mivel");
        session.start = plan->start;
        session.end = plan->start.addSecs(qint64(plan->minutes) * 60);
        session.tint = QStringLiteral("#8B5CF6");
        m_day.brief.events << session;
        std::stable_sort(m_day.brief.events.begin(), m_day.brief.events.end(),
                         [](const brief::Event &a, const brief::Event &b) { return a.start < b.start; });
        m_movementEvent = session.uid;
    }
    rebuild(m_services.now());
}

void MorningModel::undoPlan()
{
    if (m_planBusy || !m_planEntry || !m_services.undo)
        return;
    m_planBusy = true;
    Q_EMIT planChanged();
    QCoro::connect(runPlanUndo(QPointer<MorningModel>(this), *m_planEntry), this, [] {});
}

QCoro::Task<void> MorningModel::runPlanUndo(QPointer<MorningModel> self, QUuid entry)
{
    QCoro::Task<std::optional<QString>> undoing = self->m_services.undo(entry);
    const std::optional<QString> problem = co_await std::move(undoing);
    if (!self)
        co_return;
    self->m_planBusy = false;
    if (problem) {
        // Something stayed in the calendar: the plan stays added, so nothing is added twice.
        self->m_planProblem = QStringLiteral("Undo didn't take everything out: ") + *problem;
    } else {
        self->m_planEntry.reset();
        self->m_planProblem.clear();
        const QSet<QString> written = std::exchange(self->m_written, {});
        self->m_day.brief.events.removeIf([&](const brief::Event &e) { return written.contains(e.uid); });
        self->rebuild(self->m_services.now());
    }
    Q_EMIT self->planChanged();
    if (self->m_services.reloadDashboard)
        self->m_services.reloadDashboard();
}

// ---- reading aloud, winding down, links ----

void MorningModel::toggleSpeaking()
{
    Speaker *speaker = m_services.speaker;
    if (!speaker)
        return;
    if (m_speaking) {
        m_speaking = false;
        Q_EMIT speakingChanged();
        speaker->stop();
        return;
    }
    m_speaking = true;
    m_speechProblem.clear();
    Q_EMIT speakingChanged();
    QPointer<MorningModel> self(this);
    QPointer<Speaker> voice(speaker);
    speaker->speak(speech(m_day, m_services.now(), m_services.clock()), false, [self, voice] {
        if (self && self->m_speaking) {
            self->m_speaking = false;
            if (voice)
                self->m_speechProblem = voice->problem();
            Q_EMIT self->speakingChanged();
        }
    });
}

void MorningModel::windDown()
{
    if (!canWindDown() || m_windDownBusy || m_windingDown)
        return;
    m_windDownBusy = true;
    m_windDownText.clear();
    Q_EMIT windDownChanged();
    QCoro::connect(runWindDown(QPointer<MorningModel>(this)), this, [] {});
}

QCoro::Task<void> MorningModel::runWindDown(QPointer<MorningModel> self)
{
    QCoro::Task<MorningServices::WindDownResult> running = self->m_services.windDown();
    const MorningServices::WindDownResult result = co_await std::move(running);
    if (!self)
        co_return;
    self->m_windDownBusy = false;
    if (!result.error.isEmpty()) {
        self->m_windDownText = QStringLiteral("Couldn't wind down: ") + result.error;
    } else {
        // On only as far as a step took; what failed is named.
        self->m_windingDown = !result.done.isEmpty();
        self->m_windDownUndo = result.undo;
        QString text = self->m_windingDown ? QStringLiteral("Night mode on") : QStringLiteral("Night mode didn't start");
        if (!result.failed.isEmpty())
            text += QStringLiteral(" · didn't work: ") + result.failed.join(QStringLiteral(", "));
        self->m_windDownText = text;
    }
    Q_EMIT self->windDownChanged();
}

void MorningModel::undoWindDown()
{
    if (m_windDownBusy || !m_windDownUndo || !m_services.undo)
        return;
    m_windDownBusy = true;
    Q_EMIT windDownChanged();
    QPointer<MorningModel> self(this);
    QCoro::connect(m_services.undo(*m_windDownUndo), this, [self](const std::optional<QString> &problem) {
        if (!self)
            return;
        self->m_windDownBusy = false;
        if (problem) {
            self->m_windDownText = QStringLiteral("Undo didn't put everything back: ") + *problem;
        } else {
            self->m_windingDown = false;
            self->m_windDownUndo.reset();
            self->m_windDownText = QStringLiteral("Put back how it was.");
        }
        Q_EMIT self->windDownChanged();
    });
}

bool MorningModel::join(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || !brief::isMeetingHost(url.host()))
        return false;
    return m_services.openExternal && m_services.openExternal(url);
}

void MorningModel::setPanelHeight(double height)
{
    m_panelHeight = height;
    measured(height - 40);
}

void MorningModel::measured(double height)
{
    const Placement placed = placeCard(m_panelHeight, height);
    if (placed == m_placement)
        return;
    m_placement = placed;
    Q_EMIT placementChanged();
}

void MorningModel::close()
{
    if (m_services.close)
        m_services.close();
}

QVariantList MorningModel::payments() const
{
    QVariantList rows;
    if (!m_day.money.payments)
        return rows;
    const TripClock clock = m_services.clock();
    const QTimeZone zone = clock.userZone();
    const QDate today = m_services.now().toTimeZone(zone).date();
    for (const Subscription &s : *m_day.money.payments) {
        const QDate due = s.next.isValid() ? s.next.toTimeZone(zone).date() : today;
        const qint64 days = today.daysTo(due);
        QString when;
        if (days == 0)
            when = QStringLiteral("today");
        else if (days == 1)
            when = QStringLiteral("tomorrow");
        else
            when = skeletonText(due, QTime(12, 0), "EEEEdMMM", clock.locale)
                       .value_or(clock.locale.toString(due, QStringLiteral("dddd d MMM")));
        rows << QVariantMap{{QStringLiteral("id"), s.id.toString(QUuid::WithoutBraces)},
                            {QStringLiteral("name"), s.name},
                            // The tile's brand: the catalogue's by its id, else the name's match.
                            {QStringLiteral("brand"), s.brand && Brand::withID(*s.brand) ? *s.brand : QString()},
                            {QStringLiteral("due"), when},
                            {QStringLiteral("soon"), days <= 1},
                            {QStringLiteral("amount"), s.amount && std::isfinite(*s.amount)
                                                           ? moneyString(*s.amount, s.currency, QString(), clock.locale)
                                                           : QString()}};
    }
    return rows;
}

QString MorningModel::paymentTotal() const
{
    if (!m_day.money.payments || m_day.money.payments->size() < 2)
        return {};
    const TripClock clock = m_services.clock();
    QStringList parts;
    for (const CurrencyTotal &total : paymentTotals(*m_day.money.payments))
        if (total.amount > 0)
            parts << moneyString(total.amount, total.currency, QString(), clock.locale);
    return parts.join(QStringLiteral(" \u00B7 "));
}

QVariantMap MorningModel::spent() const
{
    if (!m_day.money.spent)
        return {};
    const SpentPart &s = *m_day.money.spent;
    const QString symbol = currencySymbol(s.currency);
    return {{QStringLiteral("title"), QStringLiteral("Spent ") + s.label.toLower()},
            {QStringLiteral("label"), s.label},
            {QStringLiteral("amount"), formatMoney(s.amount, symbol)},
            {QStringLiteral("note"), s.top ? QStringLiteral("mostly ") + s.top->toLower() : QString()},
            {QStringLiteral("month"), formatMoney(s.month, symbol)},
            // The month's tile: the month the day read belongs to, through that day.
            {QStringLiteral("monthLabel"), m_services.clock().locale.standaloneMonthName(s.day.isValid() ? s.day.month() : 1)
                                               + QStringLiteral(" so far")}};
}

QVariantMap MorningModel::movementToday() const
{
    QVariantList moves;
    const QDateTime now = m_services.now();
    const TripClock clock = m_services.clock();
    for (const brief::Event &e : m_day.moves) {
        // Done once its end lies before now; one ending this moment is still coming up.
        const bool done = e.end.isValid() && e.end < now;
        QString title = e.title;
        title.remove(QStringLiteral(" \u00B7 Mivel"));
        moves << QVariantMap{{QStringLiteral("key"), e.id},
                             {QStringLiteral("title"), title},
                             {QStringLiteral("line"), clockText(e.start, clock) + QStringLiteral(" \u00B7 ")
                                                          + (done ? QStringLiteral("done") : QStringLiteral("coming up"))},
                             {QStringLiteral("done"), done}};
    }
    QVariantList tiles;
    if (m_day.strain && std::isfinite(*m_day.strain))
        tiles << QVariantMap{{QStringLiteral("title"), QStringLiteral("Strain")},
                             {QStringLiteral("value"), health::numberText(*m_day.strain)},
                             {QStringLiteral("symbol"), QStringLiteral("flame.fill")},
                             {QStringLiteral("tint"), QStringLiteral("#F97316")}};
    if (m_day.steps && std::isfinite(*m_day.steps))
        tiles << QVariantMap{{QStringLiteral("title"), QStringLiteral("Steps")},
                             {QStringLiteral("value"), clock.locale.toString(std::round(*m_day.steps), 'f', 0)},
                             {QStringLiteral("symbol"), QStringLiteral("figure.walk")},
                             {QStringLiteral("tint"), QStringLiteral("#22C55E")}};
    if (moves.isEmpty() && tiles.isEmpty())
        return {};
    return {{QStringLiteral("moves"), moves}, {QStringLiteral("tiles"), tiles}};
}

QVariantList MorningModel::entries() const
{
    QVariantList list;
    for (const day::NeedRow &row : m_entries)
        if (!m_entryGone.contains(row.key))
            list << row.toMap();
    return list;
}

void MorningModel::settleEntry(const QString &key, const QString &button)
{
    if (!m_services.handled || m_entryGone.contains(key))
        return;
    const auto row = std::ranges::find_if(m_entries, [&](const day::NeedRow &r) { return r.key == key; });
    if (row == m_entries.end() || !row->flag
        || !std::ranges::any_of(row->buttons, [&](const day::NeedButton &b) { return b.id == button; }))
        return;
    std::expected<Undoable, QString> handled = day::markEntryHandled(*m_services.handled, *row->flag);
    if (!handled) {
        // The row stays; the section says why.
        m_entryProblem = handled.error();
        Q_EMIT entriesChanged();
        return;
    }
    m_entryProblem.clear();
    m_entryGone.insert(key);
    Q_EMIT entriesChanged();
    Undoable back;
    back.title = row->name + (button == QLatin1String("done") ? QStringLiteral(" — done") : QStringLiteral(" — not needed"));
    QPointer<MorningModel> self(this);
    back.run = [self, key, run = handled->run]() -> std::expected<void, QString> {
        std::expected<void, QString> undone = run ? run() : std::expected<void, QString>{};
        // The row comes back only once the warning is out of the handled list again.
        if (undone && self) {
            self->m_entryGone.remove(key);
            Q_EMIT self->entriesChanged();
        }
        return undone;
    };
    offer(std::move(back));
    if (m_services.reloadDashboard)
        m_services.reloadDashboard();
}

QVariantList MorningModel::renewals() const
{
    QVariantList rows;
    const QDateTime now = m_services.now();
    const QTimeZone zone = m_services.clock().userZone();
    for (const LifeDocument &d : m_day.money.renewals)
        rows << QVariantMap{{QStringLiteral("id"), d.id.toString(QUuid::WithoutBraces)},
                            {QStringLiteral("title"), d.title},
                            {QStringLiteral("expiry"), d.expiryText(now, zone)},
                            {QStringLiteral("symbol"), LifeDocument::symbol(d.kind)},
                            {QStringLiteral("tint"), LifeDocument::colorHex(d.kind)}};
    return rows;
}

void MorningModel::findSubscriptions()
{
    if (m_finding || !m_services.findSubscriptions)
        return;
    m_finding = true;
    Q_EMIT findingChanged();
    QCoro::connect(runFinder(QPointer<MorningModel>(this)), this, [] {});
}

QCoro::Task<void> MorningModel::runFinder(QPointer<MorningModel> self)
{
    auto finding = self->m_services.findSubscriptions();
    const QString found = co_await std::move(finding);
    if (!self)
        co_return;
    self->m_finding = false;
    self->m_findResult = found;
    Q_EMIT self->findingChanged();
}

void MorningModel::openMoney()
{
    if (!m_services.openMoney)
        return;
    close();
    m_services.openMoney();
}

void MorningModel::openTasks()
{
    if (!canOpenTasks())
        return;
    close();
    m_services.openTasks();
}

void MorningModel::openCalendar()
{
    if (m_services.openCalendar && m_services.openCalendar())
        close();
}

void MorningModel::renew(int index)
{
    if (!m_services.ask || index < 0 || index >= m_day.money.renewals.size())
        return;
    m_services.ask(m_day.money.renewals.at(index).renewalPrompt(m_services.now()));
}

} // namespace mivel::morning
