#include "paperwork/upkeep.h"

#include "app/regions.h"
#include "paperwork/documentreading.h"

#include <QFileInfo>

#include <algorithm>

namespace mivel::upkeep {
namespace {

const Template kService{QStringLiteral("service"), QStringLiteral("car"), QStringLiteral("Car service"), 12,
                        QStringLiteral("wrench.and.screwdriver.fill")};
const Template kTyres{QStringLiteral("tyres"), QStringLiteral("car"), QStringLiteral("Change tyres (winter/summer)"),
                      std::nullopt, QStringLiteral("snowflake")};
const Template kGas{QStringLiteral("gas"), QStringLiteral("home"), QStringLiteral("Gas safety check"), 12,
                    QStringLiteral("checkmark.shield.fill")};
const Template kBoiler{QStringLiteral("boiler"), QStringLiteral("home"), QStringLiteral("Boiler service"), 12,
                       QStringLiteral("flame.fill")};
const Template kSmoke{QStringLiteral("smoke"), QStringLiteral("home"), QStringLiteral("Test smoke alarms"), 6,
                      QStringLiteral("sensor.fill")};
const Template kFilter{QStringLiteral("filter"), QStringLiteral("home"), QStringLiteral("Air-con or heating filter"), 3,
                       QStringLiteral("wind")};

} // namespace

std::optional<TyreSeason> tyreSeason(const QString &region)
{
    static const QStringList central{"DE", "AT", "CH", "CZ", "SK", "SI", "PL", "HR", "LU", "CA"};
    static const QStringList north{"SE", "NO", "FI", "EE", "LV", "LT", "IS"};
    if (region == QLatin1String("IT"))
        return TyreSeason{{11, 15}, {4, 15}};
    if (central.contains(region))
        return TyreSeason{{10, 15}, {4, 15}};
    if (north.contains(region))
        return TyreSeason{{11, 1}, {4, 15}};
    if (region == QLatin1String("FR"))
        return TyreSeason{{11, 1}, {3, 31}};
    return std::nullopt;
}

QList<Template> templates(const QString &region)
{
    QList<Template> list{kService};
    if (tyreSeason(region))
        list << kTyres;
    if (region == QLatin1String("GB") || region == QLatin1String("IE"))
        list << kGas;
    list << kBoiler << kSmoke << kFilter;
    return list;
}

std::optional<QDateTime> nextDue(const UpkeepItem &item, const QDateTime &now, const QString &region,
                                 const QTimeZone &zone)
{
    if (item.templateId == QLatin1String("tyres")) {
        if (const auto season = tyreSeason(region)) {
            const QDate today = now.toTimeZone(zone).date();
            const QDateTime todayStart = today.startOfDay(zone);
            const int y = today.year();
            const std::pair<int, int> days[] = {season->winter, season->summer};
            std::optional<QDateTime> best;
            for (int year : {y, y + 1})
                for (const auto &[month, day] : days) {
                    const QDate date(year, month, day);
                    if (!date.isValid())
                        continue;
                    const QDateTime at = date.startOfDay(zone);
                    if (at < todayStart)
                        continue;
                    if (item.lastDone && !(at > item.lastDone->addSecs(5'184'000)))
                        continue;
                    if (!best || at < *best)
                        best = at;
                }
            return best;
        }
    }
    if (item.due)
        return item.due;
    if (item.lastDone && item.everyMonths) {
        const QDateTime next = item.lastDone->toTimeZone(zone).addMonths(*item.everyMonths);
        if (next.isValid())
            return next;
    }
    return std::nullopt;
}

void follow(QList<UpkeepItem> &items, const Template &job, const std::optional<QDateTime> &lastDone)
{
    if (std::any_of(items.cbegin(), items.cend(), [&](const UpkeepItem &i) { return i.templateId == job.id; }))
        return;
    UpkeepItem item;
    item.area = job.area;
    item.templateId = job.id;
    item.title = job.title;
    item.everyMonths = job.months;
    item.lastDone = lastDone;
    item.source = QStringLiteral("you");
    items << item;
}

void markDone(QList<UpkeepItem> &items, const QUuid &id, const QDateTime &at)
{
    for (UpkeepItem &item : items)
        if (item.id == id) {
            item.lastDone = at;
            item.due.reset();
            return;
        }
}

void stopFollowing(QList<UpkeepItem> &items, const QUuid &id)
{
    items.removeIf([&](const UpkeepItem &i) { return i.id == id; });
}

QList<LifeDocument> carPapers(const QList<LifeDocument> &documents)
{
    static const QStringList words{"car", "auto", "voiture", "coche", "kfz", "rc auto", "vehicle", "veicolo", "vehicule"};
    QList<LifeDocument> papers;
    for (const LifeDocument &d : documents) {
        if (d.kind == LifeDocument::Kind::Vehicle) {
            papers << d;
            continue;
        }
        if (d.kind != LifeDocument::Kind::Insurance)
            continue;
        const QString text = foldedText(d.title + QLatin1Char(' ') + d.note);
        if (std::any_of(words.cbegin(), words.cend(), [&](const QString &w) { return text.contains(w); }))
            papers << d;
    }
    return papers;
}

QString sectionSubtitle(const QList<UpkeepItem> &items, const QList<LifeDocument> &papers, const QDateTime &now,
                        const QString &region)
{
    int count = 0;
    const QDateTime horizon = now.addSecs(2'592'000);
    for (const UpkeepItem &item : items)
        if (const auto due = nextDue(item, now, region); due && *due < horizon)
            ++count;
    for (const LifeDocument &d : papers)
        if (d.expires) {
            const int days = calendarDaysBetween(*d.expires, now);
            if (days >= -30 && days <= LifeDocument::renewalWindow(d.kind))
                ++count;
        }
    if (count < 1)
        return QStringLiteral("Servicing, papers and home checks");
    return QString::number(count) + QStringLiteral(" coming up");
}

} // namespace mivel::upkeep

namespace mivel {

UpkeepStore::UpkeepStore(std::optional<QString> file, DocumentStore &documents)
    : m_existed(file && QFileInfo::exists(*file))
    , m_store(file, {})
    , m_documents(documents)
{
    if (file && m_existed && !QFileInfo::exists(*file))
        logSetAside(*file);
}

QList<UpkeepItem> UpkeepStore::items() const
{
    return m_store.value();
}

std::expected<void, QString> UpkeepStore::follow(const upkeep::Template &job, const std::optional<QDateTime> &lastDone)
{
    m_store.modify([&](QList<UpkeepItem> &items) { upkeep::follow(items, job, lastDone); });
    return m_store.save();
}

std::expected<void, QString> UpkeepStore::markDone(const QUuid &id, const QDateTime &at)
{
    m_store.modify([&](QList<UpkeepItem> &items) { upkeep::markDone(items, id, at); });
    return m_store.save();
}

std::expected<void, QString> UpkeepStore::stopFollowing(const QUuid &id)
{
    QList<UpkeepItem> before;
    m_store.modify([&](QList<UpkeepItem> &items) {
        before = items;
        upkeep::stopFollowing(items, id);
    });
    auto saved = m_store.save();
    if (!saved)
        m_store.setValue(std::move(before));
    return saved;
}

std::expected<void, QString> UpkeepStore::restore(const UpkeepItem &item, qsizetype at)
{
    QList<UpkeepItem> before;
    m_store.modify([&](QList<UpkeepItem> &items) {
        before = items;
        if (std::none_of(items.cbegin(), items.cend(), [&](const UpkeepItem &i) { return i.id == item.id; }))
            items.insert(std::clamp<qsizetype>(at, 0, items.size()), item);
    });
    auto saved = m_store.save();
    if (!saved)
        m_store.setValue(std::move(before));
    return saved;
}

void UpkeepStore::recordDocument(LifeDocument::Kind kind, const QString &title, const QDateTime &day)
{
    QList<LifeDocument> documents = m_documents.all();
    sortDocumentsByExpiry(documents);
    for (const LifeDocument &d : std::as_const(documents)) {
        if (d.kind != kind || d.title.toLower() != title.toLower())
            continue;
        if (!d.expires || *d.expires < day) {
            LifeDocument moved = d;
            moved.expires = day;
            (void)m_documents.upsert(moved);
        }
        return;
    }
    LifeDocument made;
    made.kind = kind;
    made.title = title;
    made.expires = day;
    made.note = QStringLiteral("From your mail");
    (void)m_documents.upsert(made);
}

bool UpkeepStore::applyRenewal(const std::optional<QString> &renewal, const QDateTime &day, const QDateTime &received,
                               const QString &source, const QString &region)
{
    if (!day.isValid() || !received.isValid() || day < received.addSecs(-604'800) || day > received.addSecs(34'560'000))
        return false;
    const auto [inspection, tax] = vehicleCheckNames(region);
    if (!renewal)
        return false;
    if (*renewal == QLatin1String("inspection")) {
        recordDocument(LifeDocument::Kind::Vehicle, inspection, day);
        return true;
    }
    if (*renewal == QLatin1String("road_tax")) {
        recordDocument(LifeDocument::Kind::Vehicle, tax, day);
        return true;
    }
    if (*renewal == QLatin1String("car_insurance")) {
        recordDocument(LifeDocument::Kind::Insurance, QStringLiteral("Car insurance"), day);
        return true;
    }
    if (*renewal != QLatin1String("boiler"))
        return false;
    const bool known = m_store.read([&](const QList<UpkeepItem> &items) {
        for (const UpkeepItem &i : items)
            if (i.templateId == QLatin1String("boiler"))
                return i.due && *i.due >= day;
        return false;
    });
    if (known)
        return true;
    std::optional<int> months;
    for (const upkeep::Template &t : upkeep::templates(region))
        if (t.id == QLatin1String("boiler"))
            months = t.months;
    m_store.modify([&](QList<UpkeepItem> &items) {
        for (UpkeepItem &i : items)
            if (i.templateId == QLatin1String("boiler")) {
                i.due = day;
                return;
            }
        UpkeepItem item;
        item.area = QStringLiteral("home");
        item.templateId = QStringLiteral("boiler");
        item.title = QStringLiteral("Boiler service");
        item.everyMonths = months;
        item.due = day;
        item.source = source;
        items << item;
    });
    (void)m_store.save();
    return true;
}

} // namespace mivel
