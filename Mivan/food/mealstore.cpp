#include "food/mealstore.h"

#include "agent/engines/engineimages.h"
#include "app/environment.h"
#include "app/log.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace mivel::food {

void sortMealsByDate(QList<Meal> &meals)
{
    std::stable_sort(meals.begin(), meals.end(), [](const Meal &a, const Meal &b) { return a.date < b.date; });
}

MealStore::MealStore(std::optional<QString> file, std::optional<QString> photos, QTimeZone zone)
    : m_store(std::move(file), MealLog{})
    , m_photos(std::move(photos))
    , m_zone(std::move(zone))
{
    if (const qsizetype unread = unreadCount())
        logLine(QStringLiteral("%1: %2 meal records didn't read; they are kept as they are")
                    .arg(m_store.file().value_or(QString::fromLatin1(kFileName)))
                    .arg(unread));
}

QString MealStore::defaultFile()
{
    return dataFolder() + u'/' + QString::fromLatin1(kFileName);
}

QString MealStore::defaultPhotos()
{
    return dataFolder() + u'/' + QString::fromLatin1(kPhotoFolder);
}

QList<Meal> MealStore::all() const
{
    return m_store.read([](const MealLog &log) { return log.meals; });
}

qsizetype MealStore::unreadCount() const
{
    return m_store.read([](const MealLog &log) { return log.unread.size(); });
}

QList<Meal> MealStore::meals(const QDateTime &at) const
{
    QList<Meal> day = all();
    const QDate date = at.toTimeZone(m_zone).date();
    day.removeIf([&](const Meal &meal) { return meal.date.toTimeZone(m_zone).date() != date; });
    sortMealsByDate(day);
    return day;
}

Nutrients MealStore::totals(const QDateTime &at) const
{
    Nutrients sum;
    for (const Meal &meal : meals(at))
        sum += meal.total();
    return sum;
}

QList<DayTotal> MealStore::dayTotals(int days, const QDateTime &at) const
{
    QList<DayTotal> totals;
    if (days <= 0 || !at.isValid())
        return totals;
    const QDate last = at.toTimeZone(m_zone).date();
    const QDate first = last.addDays(-(days - 1));
    // One pass over one copy: the window's meals by day.
    QHash<QDate, DayTotal> byDay;
    for (const Meal &meal : all()) {
        const QDate date = meal.date.toTimeZone(m_zone).date();
        if (date < first || date > last)
            continue;
        DayTotal &entry = byDay[date];
        entry.total += meal.total();
        ++entry.meals;
    }
    for (QDate date = first; date <= last; date = date.addDays(1)) {
        const auto found = byDay.constFind(date);
        if (found == byDay.constEnd())
            continue;
        DayTotal entry = *found;
        entry.day = date.startOfDay(m_zone);
        totals.append(entry);
    }
    return totals;
}

std::optional<Meal> MealStore::meal(const QUuid &id) const
{
    return m_store.read([&](const MealLog &log) -> std::optional<Meal> {
        for (const Meal &meal : log.meals)
            if (meal.id == id)
                return meal;
        return std::nullopt;
    });
}

std::expected<void, QString> MealStore::add(const Meal &meal)
{
    if (!meal.isWritable())
        return std::unexpected(QStringLiteral("A meal needs a date and amounts that are numbers."));
    const bool added = m_store.modify([&](MealLog &log) {
        if (std::ranges::any_of(log.meals, [&](const Meal &m) { return m.id == meal.id; }))
            return false;
        log.meals.append(meal);
        return true;
    });
    if (!added)
        return std::unexpected(QStringLiteral("That meal is logged already."));
    if (auto saved = m_store.save(); !saved) {
        m_store.modify([&](MealLog &log) {
            for (qsizetype i = log.meals.size() - 1; i >= 0; --i)
                if (log.meals[i].id == meal.id) {
                    log.meals.removeAt(i);
                    break;
                }
        });
        return std::unexpected(saved.error());
    }
    return {};
}

std::expected<bool, QString> MealStore::replace(const Meal &meal)
{
    if (!meal.isWritable())
        return std::unexpected(QStringLiteral("A meal needs a date and amounts that are numbers."));
    const std::optional<Meal> before = m_store.modify([&](MealLog &log) -> std::optional<Meal> {
        for (Meal &m : log.meals)
            if (m.id == meal.id)
                return std::exchange(m, meal);
        return std::nullopt;
    });
    if (!before)
        return false;
    if (auto saved = m_store.save(); !saved) {
        m_store.modify([&](MealLog &log) {
            for (Meal &m : log.meals)
                if (m.id == meal.id && m == meal) {
                    m = *before;
                    break;
                }
        });
        return std::unexpected(saved.error());
    }
    return true;
}

std::expected<std::optional<Meal>, QString> MealStore::remove(const QUuid &id, PhotoFate photo)
{
    const std::optional<std::pair<qsizetype, Meal>> removed =
        m_store.modify([&](MealLog &log) -> std::optional<std::pair<qsizetype, Meal>> {
            for (qsizetype i = 0; i < log.meals.size(); ++i)
                if (log.meals[i].id == id)
                    return std::pair{i, log.meals.takeAt(i)};
            return std::nullopt;
        });
    if (auto saved = m_store.save(); !saved) {
        if (removed)
            m_store.modify([&](MealLog &log) {
                log.meals.insert(std::min(removed->first, log.meals.size()), removed->second);
            });
        return std::unexpected(saved.error());
    }
    if (!removed)
        return std::optional<Meal>{};
    if (removed->second.photo && photo == PhotoFate::Delete)
        if (const std::optional<QString> path = photoPath(*removed->second.photo))
            QFile::remove(*path);
    return std::optional<Meal>(removed->second);
}

std::expected<MealStore::Updated, QString> MealStore::update(const QUuid &id,
                                                             const std::function<std::optional<Meal>(const Meal &)> &edit)
{
    struct Change {
        qsizetype at = -1; // none found
        Meal before;
        std::optional<Meal> after;
        bool refused = false;
    };
    const Change change = m_store.modify([&](MealLog &log) -> Change {
        for (qsizetype i = 0; i < log.meals.size(); ++i) {
            if (log.meals[i].id != id)
                continue;
            Change c{i, log.meals[i], edit(log.meals[i])};
            if (c.after && (!c.after->isWritable() || c.after->id != id)) {
                c.refused = true;
                return c;
            }
            if (c.after)
                log.meals[i] = *c.after;
            else
                log.meals.removeAt(i);
            return c;
        }
        return Change{};
    });
    if (change.refused)
        return std::unexpected(QStringLiteral("A meal needs a date and amounts that are numbers."));
    if (change.at < 0)
        return Updated::Missing;
    if (auto saved = m_store.save(); !saved) {
        m_store.modify([&](MealLog &log) {
            if (!change.after) {
                log.meals.insert(std::min(change.at, log.meals.size()), change.before);
                return;
            }
            for (Meal &m : log.meals)
                if (m.id == id && m == *change.after) {
                    m = change.before;
                    break;
                }
        });
        return std::unexpected(saved.error());
    }
    if (change.after)
        return Updated::Replaced;
    if (change.before.photo)
        if (const std::optional<QString> path = photoPath(*change.before.photo))
            QFile::remove(*path);
    return Updated::Removed;
}

bool MealStore::isPhotoName(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\.jpg$)"));
    return pattern.match(name).hasMatch();
}

std::optional<QString> MealStore::photoPath(const QString &name) const
{
    if (!m_photos || !isPhotoName(name))
        return std::nullopt;
    return QDir(*m_photos).filePath(name);
}

std::optional<QString> MealStore::savePhoto(const QString &source, const QUuid &id)
{
    if (!m_photos || id.isNull())
        return std::nullopt;
    const std::optional<QByteArray> jpeg = jpegThumbnail(source, kPhotoPixels);
    if (!jpeg)
        return std::nullopt;
    QDir().mkpath(*m_photos);
    const QString name = Meal::photoName(id);
    if (!writeFileAtomically(QDir(*m_photos).filePath(name), *jpeg, FileMode::OwnerOnly))
        return std::nullopt;
    return name;
}

} // namespace mivel::food
