#include "trips/visacheck.h"

#include "trips/airports.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace mivel::VisaCheck {

Stores::Stores(const QString &folder)
    : answers(QDir(folder).filePath(QStringLiteral("visas.json")), {})
    , handled(QDir(folder).filePath(QStringLiteral("visa-handled.json")), {})
{
}

void UnsavedAnswers::failed(const QString &key, const QString &why)
{
    QMutexLocker locker(&m_lock);
    if (!key.isEmpty())
        m_why.insert(key, why);
    for (QString &each : m_why)
        each = why;
}

void UnsavedAnswers::saved()
{
    QMutexLocker locker(&m_lock);
    m_why.clear();
}

bool UnsavedAnswers::any() const
{
    QMutexLocker locker(&m_lock);
    return !m_why.isEmpty();
}

std::optional<QString> UnsavedAnswers::why(const QString &key) const
{
    QMutexLocker locker(&m_lock);
    const auto found = m_why.constFind(key);
    if (found == m_why.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<QString> unsavedNote(const Known &from, const Question &question)
{
    if (!from.unsaved)
        return std::nullopt;
    const std::optional<QString> why = from.unsaved->why(question.key());
    if (!why)
        return std::nullopt;
    return QStringLiteral("Mivel couldn't save this entry answer, so it would be gone after a restart; it tries again "
                          "at the next check (%1).")
        .arg(*why);
}

void addHandledKey(QStringList &keys, const QString &key)
{
    if (keys.contains(key))
        return;
    keys << key;
    if (keys.size() > 500)
        keys.remove(0, keys.size() - 500);
}

QStringList passports(const QString &setting, const QList<TravelDocument> &documents)
{
    if (!setting.isEmpty())
        return {setting};
    QStringList countries;
    for (const TravelDocument &document : documents)
        if (document.passport && document.country && !countries.contains(*document.country))
            countries << *document.country;
    std::sort(countries.begin(), countries.end());
    return countries;
}

PassportChoice passportChoice(const QString &setting, const QList<TravelDocument> &documents)
{
    const QStringList countries = passports(setting, documents);
    if (countries.isEmpty())
        return {PassportChoice::Kind::None, {}};
    if (countries.size() == 1)
        return {PassportChoice::Kind::One, countries};
    return {PassportChoice::Kind::Several, countries};
}

std::optional<Question> question(const Trip &trip, const QList<Trip> &all, const QString &passport)
{
    const auto to = airport(trip.to.code);
    if (!to || to->country == passport)
        return std::nullopt;
    const auto from = airport(trip.from.code);
    if (!from || from->country == to->country)
        return std::nullopt;
    if (TripAutopilot::isReturnLeg(trip, all))
        return std::nullopt;
    const QDateTime arrives = trip.arrives.value_or(trip.departs.addSecs(10800));
    bool transit = false;
    for (const Trip &other : all) {
        if (other.sameId(trip))
            continue;
        if (other.from.code.toUpper() == trip.to.code.toUpper() && other.departs > arrives
            && other.departs < arrives.addSecs(86400)) {
            transit = true;
            break;
        }
    }
    const QDateTime stayEnd = TripAutopilot::tripEnd(trip, all);
    int days = 0;
    if (!transit) {
        const qint64 seconds = arrives.secsTo(stayEnd);
        days = seconds <= 0 ? 1 : int(std::max<qint64>(1, (seconds + 86399) / 86400));
    }
    return Question{passport, to->country, arrives, days, transit};
}

std::optional<std::pair<Question, Answer>> known(const Trip &trip, const QList<Trip> &all, const Known &from)
{
    if (!from.answers)
        return std::nullopt;
    QList<std::pair<Question, Answer>> found;
    for (const QString &passport : passports(from.passportSetting, from.documents)) {
        const auto asked = question(trip, all, passport);
        if (!asked)
            continue;
        const auto answer = from.answers->read([&](const std::map<QString, Answer> &answers) -> std::optional<Answer> {
            const auto it = answers.find(asked->key());
            if (it == answers.end())
                return std::nullopt;
            return it->second;
        });
        if (answer)
            found.append({*asked, *answer});
    }
    for (const auto &pair : found)
        if (pair.second.need == Need::None || pair.second.need == Need::OnArrival)
            return pair;
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QHash<QString, EntryFlag> entryFlags(const QList<Trip> &trips, const QDateTime &now, const Known &from,
                                     const HandledStore &handled, bool visaCheckOn)
{
    QHash<QString, EntryFlag> flags;
    if (!visaCheckOn)
        return flags;
    for (const Trip &trip : trips) {
        if (!(trip.departs > now && trip.departs < now.addSecs(7776000)))
            continue;
        const auto pair = known(trip, trips, from);
        if (!pair || (pair->second.need != Need::Authorisation && pair->second.need != Need::Visa))
            continue;
        const QString key = trip.id() + u'|' + pair->first.country;
        if (handled.read([&](const QStringList &keys) { return keys.contains(key); }))
            continue;
        EntryFlag flag;
        flag.visa = pair->second.need == Need::Visa;
        flag.name = pair->second.name;
        flag.headline = headline(pair->second, pair->first);
        flag.note = pair->second.note;
        flag.source = pair->second.source;
        flag.handledKey = key;
        flag.unsaved = unsavedNote(from, pair->first);
        flags.insert(trip.id(), flag);
    }
    return flags;
}

bool goesAbroadSoon(const Trip &trip, const QDateTime &now)
{
    if (!(trip.departs > now && trip.departs < now.addSecs(7776000)))
        return false;
    const auto to = airport(trip.to.code);
    if (!to)
        return false;
    const auto from = airport(trip.from.code);
    return !from || from->country != to->country;
}

bool needsPassport(const QList<Trip> &trips, const QDateTime &now, const QString &passportSetting,
                   const QList<TravelDocument> &documents, bool visaCheckOn)
{
    if (!visaCheckOn || !passports(passportSetting, documents).isEmpty())
        return false;
    return std::any_of(trips.cbegin(), trips.cend(), [&](const Trip &t) { return goesAbroadSoon(t, now); });
}

bool isFresh(const Answer &answer, const Question &question, const QDateTime &now)
{
    const qint64 age = answer.checked.secsTo(now);
    if (answer.need == Need::Unsure)
        return age < 86400;
    const qint64 lifetime = now.secsTo(question.arrives) < 1209600 ? 604800 : 2592000;
    return age < lifetime;
}

QCoro::Task<int> refresh(QList<Trip> trips, QString passport, QDateTime now, Ask ask, int limit,
                         std::shared_ptr<Stores> stores)
{
    QList<Trip> candidates;
    for (const Trip &trip : std::as_const(trips))
        if (trip.confidence == Confidence::High && trip.departs > now && trip.departs < now.addSecs(7776000))
            candidates << trip;
    Trip::sortByDeparture(candidates);
    // Answers an earlier save left out of the file are saved first, lookup or not.
    const auto saveAnswers = [&stores](const QString &key) {
        if (const AnswerStore::SaveResult saved = stores->answers.save(); saved)
            stores->unsaved.saved();
        else
            stores->unsaved.failed(key, saved.error());
    };
    if (stores->unsaved.any())
        saveAnswers(QString());
    int count = 0;
    for (const Trip &trip : std::as_const(candidates)) {
        if (count >= limit || !ask)
            break;
        const auto asked = question(trip, trips, passport);
        if (!asked)
            continue;
        const QString key = asked->key();
        const bool fresh = stores->answers.read([&](const std::map<QString, Answer> &answers) {
            const auto it = answers.find(key);
            return it != answers.end() && isFresh(it->second, *asked, now);
        });
        if (fresh)
            continue;
        // A lookup that failed lately is not paid for again on every refresh.
        const QDateTime failedAt = stores->failed.value(key);
        if (failedAt.isValid() && failedAt <= now && failedAt.secsTo(now) < kRetryAfterSeconds)
            continue;
        ++count;
        const std::optional<QString> reply = co_await ask(prompt(*asked));
        const std::optional<Answer> answer = reply ? parseAnswer(*reply, now) : std::nullopt;
        if (!answer) {
            stores->failed.insert(key, now);
            continue;
        }
        stores->failed.remove(key);
        stores->answers.modify([&](std::map<QString, Answer> &answers) { answers[key] = *answer; });
        saveAnswers(key);
    }
    co_return count;
}

} // namespace mivel::VisaCheck
