#include "day/briefcard.h"

#include "agent/tools/undobarmodel.h"
#include "app/skeletondate.h"
#include "brief/briefpromiserow.h"
#include "promises/promisepayload.h"

#include <QJsonArray>
#include <QLocale>
#include <QPointer>

namespace mivel::day {
namespace {

BriefCardServices &services()
{
    static BriefCardServices held;
    return held;
}

QString iso(const QDateTime &at)
{
    return at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODate);
}

QDateTime timeOf(const QJsonValue &value)
{
    return QDateTime::fromString(value.toString(), Qt::ISODate);
}

QString plural(qsizetype n, const char *one, const char *many)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

} // namespace

Card briefCard(const brief::Brief &b)
{
    QJsonArray events;
    for (const brief::Event &e : b.events)
        events.append(QJsonObject{{QStringLiteral("title"), e.title},
                                  {QStringLiteral("start"), iso(e.start)},
                                  {QStringLiteral("end"), iso(e.end)},
                                  {QStringLiteral("allDay"), e.allDay},
                                  {QStringLiteral("place"), e.place}});
    QJsonArray reminders;
    for (const brief::Reminder &r : b.reminders) {
        QJsonObject o{{QStringLiteral("id"), r.id}, {QStringLiteral("title"), r.title}, {QStringLiteral("list"), r.list}};
        if (r.due)
            o.insert(QStringLiteral("due"), iso(*r.due));
        reminders.append(o);
    }
    QJsonArray promises;
    for (const brief::Promise &p : b.promises)
        promises.append(promises::promisePayload(p));
    QJsonObject payload{{QStringLiteral("greeting"), b.greeting},
                        {QStringLiteral("date"), iso(b.date)},
                        {QStringLiteral("events"), events},
                        {QStringLiteral("reminders"), reminders},
                        {QStringLiteral("promises"), promises},
                        {QStringLiteral("notes"), QJsonArray::fromStringList(b.notes)},
                        {QStringLiteral("calendarBlocked"), b.calendarBlocked}};
    if (b.weather)
        payload.insert(QStringLiteral("weather"), QJsonObject{{QStringLiteral("place"), b.weather->place},
                                                              {QStringLiteral("now"), b.weather->now},
                                                              {QStringLiteral("high"), b.weather->high},
                                                              {QStringLiteral("low"), b.weather->low},
                                                              {QStringLiteral("rain"), b.weather->rain},
                                                              {QStringLiteral("symbol"), b.weather->symbol},
                                                              {QStringLiteral("summary"), b.weather->summary}});
    const QString detail = QStringList{plural(b.events.size(), "event", "events"),
                                       plural(b.reminders.size(), "to-do", "to-dos"),
                                       plural(b.promises.size(), "promise", "promises")}
                               .join(QStringLiteral(" · "));
    return Card{Card::Area{QString::fromLatin1(kBriefCardKind), payload, {QStringLiteral("sun.max"), b.greeting, detail}}};
}

brief::Brief briefFromPayload(const QJsonObject &payload)
{
    brief::Brief b;
    b.greeting = payload.value(QStringLiteral("greeting")).toString();
    b.date = timeOf(payload.value(QStringLiteral("date")));
    b.calendarBlocked = payload.value(QStringLiteral("calendarBlocked")).toBool();
    for (const QJsonValue &v : payload.value(QStringLiteral("events")).toArray()) {
        const QJsonObject o = v.toObject();
        brief::Event e;
        e.title = o.value(QStringLiteral("title")).toString();
        e.start = timeOf(o.value(QStringLiteral("start")));
        e.end = timeOf(o.value(QStringLiteral("end")));
        e.allDay = o.value(QStringLiteral("allDay")).toBool();
        e.place = o.value(QStringLiteral("place")).toString();
        if (e.start.isValid())
            b.events << e;
    }
    for (const QJsonValue &v : payload.value(QStringLiteral("reminders")).toArray()) {
        const QJsonObject o = v.toObject();
        brief::Reminder r;
        r.id = o.value(QStringLiteral("id")).toString();
        r.title = o.value(QStringLiteral("title")).toString();
        r.list = o.value(QStringLiteral("list")).toString();
        if (const QDateTime due = timeOf(o.value(QStringLiteral("due"))); due.isValid())
            r.due = due;
        if (!r.id.isEmpty())
            b.reminders << r;
    }
    for (const QJsonValue &v : payload.value(QStringLiteral("promises")).toArray())
        if (std::optional<brief::Promise> p = promises::promiseFromPayload(v.toObject()))
            b.promises << *p;
    for (const QJsonValue &v : payload.value(QStringLiteral("notes")).toArray())
        if (v.isString())
            b.notes << v.toString();
    const QJsonObject w = payload.value(QStringLiteral("weather")).toObject();
    if (!w.isEmpty())
        b.weather = brief::Weather{w.value(QStringLiteral("place")).toString(), w.value(QStringLiteral("now")).toInt(),
                                   w.value(QStringLiteral("high")).toInt(),     w.value(QStringLiteral("low")).toInt(),
                                   w.value(QStringLiteral("rain")).toInt(),     w.value(QStringLiteral("symbol")).toString(),
                                   w.value(QStringLiteral("summary")).toString()};
    return b;
}

BriefCardModel::BriefCardModel(QObject *parent)
    : QObject(parent)
    , m_undoBar(new UndoBarModel(this))
{
}

BriefCardModel::~BriefCardModel() = default;

void BriefCardModel::setServices(BriefCardServices s)
{
    services() = std::move(s);
}

bool BriefCardModel::canSpeak() const
{
    const BriefCardServices &s = services();
    return s.speech && s.speak && s.stop && s.speaker;
}

void BriefCardModel::toggleSpeaking()
{
    QObject *speaker = services().speaker;
    if (!canSpeak())
        return;
    if (m_speaking) {
        m_speaking = false;
        Q_EMIT speakingChanged();
        services().stop();
        return;
    }
    const QString text = services().speech(m_brief);
    if (text.trimmed().isEmpty())
        return;
    // Once the speaker stops (the speech ended, or another one took its place), the button reads
    // "Read it to me" again.
    connect(speaker, SIGNAL(speakingChanged()), this, SLOT(speakerChanged()), Qt::UniqueConnection);
    m_speaking = true;
    Q_EMIT speakingChanged();
    m_starting = true;
    services().speak(text);
    m_starting = false;
}

void BriefCardModel::speakerChanged()
{
    QObject *speaker = services().speaker;
    if (m_speaking && !m_starting && speaker && !speaker->property("speaking").toBool()) {
        m_speaking = false;
        Q_EMIT speakingChanged();
    }
}

void BriefCardModel::setValue(const QVariant &value)
{
    if (value == m_value)
        return;
    m_value = value;
    m_brief = briefFromPayload(QJsonObject::fromVariantMap(value.toMap()));
    m_done.clear();
    m_problem.clear();
    Q_EMIT valueChanged();
    Q_EMIT doneChanged();
}

QString BriefCardModel::dateLine() const
{
    if (!m_brief.date.isValid())
        return {};
    return weekdayDayText(m_brief.date.toLocalTime().date());
}

QVariantMap BriefCardModel::weather() const
{
    if (!m_brief.weather)
        return {};
    const brief::Weather &w = *m_brief.weather;
    QString line = QString::number(w.now) + QStringLiteral("° ") + w.summary;
    if (w.rain > 0)
        line += QStringLiteral(" · ") + QString::number(w.rain) + QStringLiteral("% rain");
    if (!w.place.isEmpty())
        line += QStringLiteral(" · ") + w.place;
    return {{QStringLiteral("symbol"), w.symbol.isEmpty() ? QStringLiteral("cloud.sun.fill") : w.symbol},
            {QStringLiteral("line"), line}};
}

QVariantList BriefCardModel::events() const
{
    QVariantList list;
    for (const brief::Event &e : m_brief.events)
        list << QVariantMap{{QStringLiteral("time"), e.allDay ? QStringLiteral("All day") : clockText(e.start)},
                            {QStringLiteral("title"), e.title.isEmpty() ? QStringLiteral("Busy") : e.title},
                            {QStringLiteral("place"), e.place}};
    return list;
}

QVariantList BriefCardModel::reminders() const
{
    QVariantList list;
    for (const brief::Reminder &r : m_brief.reminders) {
        if (m_done.contains(QStringLiteral("r:") + r.id))
            continue;
        QStringList detail;
        if (r.due) {
            const QDate day = r.due->toLocalTime().date();
            detail << (day < QDate::currentDate() ? QStringLiteral("overdue since ") : QStringLiteral("due "))
                          + formattedDay(day, DayForm::WeekdayDayMonth);
        }
        if (!r.list.isEmpty())
            detail << r.list;
        list << QVariantMap{{QStringLiteral("id"), r.id}, {QStringLiteral("title"), r.title},
                            {QStringLiteral("detail"), detail.join(QStringLiteral(" · "))}};
    }
    return list;
}

QVariantList BriefCardModel::promises() const
{
    QVariantList list;
    for (qsizetype i = 0; i < m_brief.promises.size(); ++i) {
        const QString id = QString::number(i);
        if (m_done.contains(QStringLiteral("p:") + id))
            continue;
        const brief::Promise &p = m_brief.promises[i];
        QStringList detail;
        if (!p.to.isEmpty())
            detail << QStringLiteral("to ") + p.to;
        if (!p.source.isEmpty())
            detail << p.source;
        list << QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("title"), brief::mainText(p)},
                            {QStringLiteral("detail"), detail.join(QStringLiteral(" · "))}};
    }
    return list;
}

bool BriefCardModel::canTick() const
{
    return bool(services().complete);
}

bool BriefCardModel::canSettle() const
{
    return services().marks != nullptr;
}

QObject *BriefCardModel::undoBar() const
{
    return m_undoBar;
}

void BriefCardModel::offer(Undoable undo, const QString &key)
{
    QPointer<BriefCardModel> self(this);
    Undoable back;
    back.title = undo.title;
    back.run = [self, key, run = std::move(undo.run)]() -> std::expected<void, QString> {
        std::expected<void, QString> undone = run ? run() : std::expected<void, QString>{};
        if (undone && self) {
            self->m_done.remove(key);
            Q_EMIT self->doneChanged();
        }
        if (services().reloadDashboard)
            services().reloadDashboard();
        return undone;
    };
    m_undoBar->offer(std::move(back));
    if (services().reloadDashboard)
        services().reloadDashboard();
}

void BriefCardModel::tick(const QString &id)
{
    const QString key = QStringLiteral("r:") + id;
    if (!canTick() || m_done.contains(key))
        return;
    for (const brief::Reminder &r : std::as_const(m_brief.reminders)) {
        if (r.id != id)
            continue;
        std::expected<Undoable, QString> done = services().complete(r);
        if (!done) {
            m_problem = QStringLiteral("Couldn't mark “") + r.title + QStringLiteral("” done: ") + done.error();
            Q_EMIT doneChanged();
            return;
        }
        m_problem.clear();
        m_done.insert(key);
        Q_EMIT doneChanged();
        Undoable undo = std::move(*done);
        undo.title = r.title + QStringLiteral(" — done");
        offer(std::move(undo), key);
        return;
    }
}

void BriefCardModel::settle(const QString &id, bool notNeeded)
{
    const QString key = QStringLiteral("p:") + id;
    bool ok = false;
    const qsizetype index = id.toLongLong(&ok);
    if (!canSettle() || !ok || index < 0 || index >= m_brief.promises.size() || m_done.contains(key))
        return;
    const brief::Promise &p = m_brief.promises[index];
    std::function<void()> unmark = services().marks->setMarked(p, notNeeded);
    m_problem.clear();
    m_done.insert(key);
    Q_EMIT doneChanged();
    Undoable undo;
    undo.title = brief::mainText(p) + (notNeeded ? QStringLiteral(" — not needed") : QStringLiteral(" — done"));
    undo.run = [unmark]() -> std::expected<void, QString> {
        if (unmark)
            unmark();
        return {};
    };
    offer(std::move(undo), key);
}

void BriefCardModel::undo()
{
    m_undoBar->undo();
}

} // namespace mivel::day
