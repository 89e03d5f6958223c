#include "work/workcommand.h"

#include "work/keeptime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace mivel::work {
namespace {

// Seconds between 1970 and 2001: the rules' dates count from 2001.
constexpr qint64 kEpoch2001 = 978307200;
const QString kDot = QStringLiteral(" · ");

// A promise's key and task text, remembered per line and person: the queue is rebuilt at every
// refresh of the page from mostly the same promises, and both are read through patterns.
struct PromiseTexts {
    QString key;
    QString task;
};
const PromiseTexts &promiseTexts(const brief::Promise &promise)
{
    thread_local QHash<QString, PromiseTexts> known;
    const QString id = promise.text + QChar(0) + promise.to;
    const auto found = known.constFind(id);
    if (found != known.constEnd())
        return *found;
    if (known.size() >= 2000)
        known.clear();
    return *known.insert(id, PromiseTexts{brief::promiseKey(promise.text, promise.to), brief::taskText(promise.text, promise.to)});
}

QString folderOf(const AgentProcess &agent)
{
    return agent.folder.isEmpty() ? QStringLiteral("an agent") : agent.folder;
}

} // namespace

QString kindName(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Agent:
        return QStringLiteral("agent");
    case ItemKind::Meeting:
        return QStringLiteral("meeting");
    case ItemKind::Promise:
        return QStringLiteral("promise");
    case ItemKind::Person:
        return QStringLiteral("person");
    case ItemKind::Issue:
        return QStringLiteral("issue");
    case ItemKind::Project:
        return QStringLiteral("project");
    }
    return {};
}

QString groupTitle(Group group)
{
    switch (group) {
    case Group::Now:
        return QStringLiteral("Now");
    case Group::Today:
        return QStringLiteral("Today");
    case Group::Waiting:
        return QStringLiteral("Waiting on you");
    case Group::Later:
        return QStringLiteral("When there's time");
    }
    return {};
}

int colourFamily(const QString &colour)
{
    static const QHash<QString, int> families{
        {QStringLiteral("#A78BFA"), 0}, {QStringLiteral("#818CF8"), 0}, {QStringLiteral("#38BDF8"), 1},
        {QStringLiteral("#2DD4BF"), 1}, {QStringLiteral("#34D399"), 2}, {QStringLiteral("#F59E0B"), 3},
        {QStringLiteral("#FB923C"), 3}, {QStringLiteral("#F472B6"), 4},
    };
    return families.value(colour, -1);
}

QString projectKey(const QString &name)
{
    QString key;
    key.reserve(name.size());
    const QString lower = name.toLower();
    for (const char32_t c : lower.toUcs4())
        if (QChar::isLetterOrNumber(c))
            key.append(QString::fromUcs4(&c, 1));
    return key;
}

std::uint32_t nameHash(const QString &text, std::uint32_t seed)
{
    std::uint32_t h = seed;
    for (const char32_t c : text.toUcs4())
        h = h * 31u + std::uint32_t(c);
    return h;
}

QString durationText(double seconds)
{
    if (!std::isfinite(seconds))
        return QStringLiteral("1 min");
    if (seconds >= 172800)
        return QString::number(qint64(seconds / 86400)) + QStringLiteral(" days");
    const qint64 m = qint64(std::round(seconds / 60));
    if (m > 59) {
        const qint64 hours = m / 60;
        const qint64 rest = m % 60;
        if (rest == 0)
            return QString::number(hours) + QStringLiteral(" h");
        return QString::number(hours) + QStringLiteral(" h ") + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
    }
    return QString::number(std::max<qint64>(m, 1)) + QStringLiteral(" min");
}

QString Project::id() const
{
    return path ? *path : name.toLower();
}

QString Project::tint() const
{
    if (colour)
        return *colour;
    return QString::fromLatin1(kPalette[nameHash(projectKey(name), 7) % 8]);
}

Project::Pulse Project::pulse(const QDateTime &now) const
{
    if (agents > 0)
        return {0, true};
    if (!last) {
        if (hours > 0 || tokens > 0)
            return {1, true};
        return {0, false};
    }
    const qint64 days = last->secsTo(now) / 86400;
    if (days < 3)
        return {1, true};
    return {int(days), false};
}

QString Item::ruleKey() const
{
    QString key;
    switch (kind) {
    case ItemKind::Agent:
    case ItemKind::Project:
        if (agent)
            key = agent->folderPath;
        else if (project)
            key = project->path ? *project->path : project->name.toLower();
        else
            key = title;
        break;
    case ItemKind::Promise:
        key = promise ? promise->to : title;
        break;
    case ItemKind::Person:
        key = person ? person->address : title;
        break;
    case ItemKind::Meeting:
    case ItemKind::Issue:
        key = title;
        break;
    }
    return key.toLower();
}

Group Item::group() const
{
    switch (kind) {
    case ItemKind::Agent:
    case ItemKind::Meeting:
        return Group::Now;
    case ItemKind::Project:
        return Group::Later;
    default:
        return score >= 75 ? Group::Today : Group::Waiting;
    }
}

QString Item::age(const QDateTime &now) const
{
    std::optional<QDateTime> since;
    if (agent && !agent->isWorking()) {
        QDateTime waited = QDateTime::fromMSecsSinceEpoch(qint64(agent->status.since * 1000), Qt::UTC);
        since = waited > now ? now : waited;
    } else if (person) {
        since = person->received;
    } else if (promise) {
        since = promise->at;
    }
    if ((!since || !since->isValid()) && event && event->start.isValid()) {
        const double until = double(now.msecsTo(event->start)) / 1000.0;
        return until > 0 ? QStringLiteral("in ") + durationText(until) : QStringLiteral("now");
    }
    if (!since || !since->isValid())
        return {};
    const double t = double(since->msecsTo(now)) / 1000.0;
    if (t >= 86400)
        return QString::number(qint64(t / 86400)) + QStringLiteral(" d");
    return durationText(t);
}

std::optional<Rules> decodeRules(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue first = object.value(QStringLiteral("first"));
    const QJsonValue snoozed = object.value(QStringLiteral("snoozed"));
    if (!first.isArray() || !snoozed.isObject())
        return std::nullopt;
    Rules rules;
    for (const QJsonValue &key : first.toArray()) {
        if (!key.isString())
            return std::nullopt;
        rules.first.insert(key.toString().toLower());
    }
    const QJsonObject until = snoozed.toObject();
    for (auto it = until.begin(); it != until.end(); ++it) {
        if (!it.value().isDouble())
            return std::nullopt;
        const double seconds = it.value().toDouble();
        // A date beyond what a QDateTime holds is no snooze this build can keep.
        if (!std::isfinite(seconds) || std::abs(seconds) > 1e11)
            return std::nullopt;
        rules.snoozed.insert(it.key(), QDateTime::fromMSecsSinceEpoch(qint64(std::llround((seconds + double(kEpoch2001)) * 1000)),
                                                                      Qt::UTC));
    }
    return rules;
}

QByteArray encodeRules(const Rules &rules)
{
    QStringList first(rules.first.begin(), rules.first.end());
    first.sort();
    QJsonObject snoozed;
    for (auto it = rules.snoozed.begin(); it != rules.snoozed.end(); ++it)
        snoozed.insert(it.key(), double(it.value().toMSecsSinceEpoch()) / 1000.0 - double(kEpoch2001));
    QJsonObject object;
    object.insert(QStringLiteral("first"), QJsonArray::fromStringList(first));
    object.insert(QStringLiteral("snoozed"), snoozed);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

Rules withoutPast(Rules rules, const QDateTime &now)
{
    for (auto it = rules.snoozed.begin(); it != rules.snoozed.end();)
        it = it.value() <= now ? rules.snoozed.erase(it) : std::next(it);
    return rules;
}

std::optional<QUrl> joinUrl(const std::optional<QString> &join, const std::function<bool(const QString &)> &handled)
{
    if (!join)
        return std::nullopt;
    const QUrl url(join->trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        return url.host().isEmpty() ? std::nullopt : std::optional<QUrl>(url);
    // Never a file, a script or a program on this computer.
    static const QStringList never{QStringLiteral("file"), QStringLiteral("javascript"), QStringLiteral("data"),
                                   QStringLiteral("vbscript"), QStringLiteral("about"), QStringLiteral("ftp")};
    if (never.contains(scheme) || !handled || !handled(scheme))
        return std::nullopt;
    return url;
}

QList<Item> queue(const Inputs &inputs, const Rules &rules)
{
    const QDateTime &now = inputs.now;
    const double nowSeconds = double(now.toMSecsSinceEpoch()) / 1000.0;
    QList<Item> items;
    items.reserve(inputs.agents.size() + inputs.events.size() + inputs.promises.size() + inputs.waiting.size() + inputs.issues.size() +
                  inputs.projects.size());

    for (const AgentProcess &agent : inputs.agents) {
        if (agent.kind == QLatin1String("Mivel") || agent.isWorking())
            continue;
        const double waited = std::max(0.0, nowSeconds - agent.status.since);
        if (waited < 60)
            continue;
        Item item;
        item.id = QStringLiteral("agent:") + QString::number(agent.pid);
        item.kind = ItemKind::Agent;
        item.title = agent.kind + QStringLiteral(" is waiting for you");
        item.why = folderOf(agent) + QStringLiteral(" · waiting ") + durationText(waited);
        item.score = 90 + std::min(waited / 180, 10.0);
        item.minutes = 2;
        item.agent = agent;
        items.push_back(std::move(item));
    }

    for (const brief::Event &event : inputs.events) {
        // Time the page kept for the user's own work is no meeting to prepare for.
        if (event.allDay || !event.busy || !event.start.isValid() || isKeptTime(event.notes))
            continue;
        const double s = double(now.msecsTo(event.start)) / 1000.0;
        if (!(s > -300 && s <= 2700))
            continue;
        Item item;
        item.id = QStringLiteral("event:") + event.id;
        item.kind = ItemKind::Meeting;
        item.title = event.title.isEmpty() ? QStringLiteral("A meeting") : event.title;
        if (s <= 0)
            item.why = QStringLiteral("now") + (event.join ? QStringLiteral(" · on a call") : QString());
        else
            item.why = QStringLiteral("starts in ") + durationText(s) + (event.place.isEmpty() ? QString() : QStringLiteral(" · ") + event.place);
        item.score = 85 + 10 * (2700 - s) / 2700;
        item.minutes = 5;
        item.event = event;
        item.url = joinUrl(event.join);
        items.push_back(std::move(item));
    }

    // In UTC: comparing with a local time asks the C library for the zone each time.
    const QDateTime today = now.toLocalTime().date().startOfDay().toUTC();
    const QDateTime tomorrow = today.addSecs(86400);
    const QDateTime in3days = today.addSecs(259200);
    const QLocale locale;
    for (const brief::Promise &promise : inputs.promises) {
        Item item;
        const PromiseTexts &texts = promiseTexts(promise);
        item.id = QStringLiteral("promise:") + texts.key;
        item.kind = ItemKind::Promise;
        item.title = promise.clear ? *promise.clear : texts.task;
        double score = 50 + std::min(2 * double(promise.at.msecsTo(now)) / 1000.0 / 86400, 20.0);
        QString why = QStringLiteral("you said this");
        if (!promise.to.isEmpty())
            why += QStringLiteral(" to ") + promise.to;
        if (promise.due) {
            if (*promise.due < tomorrow) {
                const bool overdue = *promise.due < today;
                score = overdue ? 84 : 80;
                why += overdue ? QStringLiteral(" · overdue") : QStringLiteral(" · due today");
            } else if (*promise.due < in3days) {
                score = 66;
                // The weekday of the day it is due, in the user's own time zone.
                why += QStringLiteral(" · due ") + locale.dayName(promise.due->toLocalTime().date().dayOfWeek(), QLocale::LongFormat);
            }
        }
        item.why = why;
        item.score = score;
        item.minutes = 15;
        item.promise = promise;
        items.push_back(std::move(item));
    }

    for (const LooseEnd &end : inputs.waiting) {
        const double d = std::max(0.0, double(end.received.msecsTo(now)) / 1000.0 / 86400);
        QString note = QStringLiteral("waiting ");
        if (d < 1) {
            note += QStringLiteral("since today");
        } else {
            const qint64 days = qint64(d);
            note += QString::number(days) + (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
        }
        Item item;
        item.id = QStringLiteral("person:") + end.id;
        item.kind = ItemKind::Person;
        item.title = QStringLiteral("Answer ") + end.person;
        item.why = end.subject.isEmpty() ? note : note + kDot + end.subject;
        item.score = 55 + std::min(5 * d, 30.0);
        item.minutes = 5;
        item.person = end;
        items.push_back(std::move(item));
    }

    // The tracker's issues and the pull requests to review, as they were made.
    for (const Item &issue : inputs.issues)
        items.push_back(issue);

    for (const Project &project : inputs.projects) {
        if (project.agents > 0 || !project.last)
            continue;
        const qint64 n = project.last->secsTo(now) / 86400;
        if (n < 4)
            continue;
        if (!(project.hours >= 1.0 || project.tokens >= 1))
            continue;
        Item item;
        item.id = QStringLiteral("project:") + (project.path ? *project.path : project.name.toLower());
        item.kind = ItemKind::Project;
        item.title = QStringLiteral("Pick ") + project.name + QStringLiteral(" back up");
        item.why = QStringLiteral("nothing for ") + QString::number(n) + QStringLiteral(" days");
        if (project.changed && *project.changed > 0)
            item.why += kDot + QString::number(*project.changed) + QStringLiteral(" files changed, not committed");
        item.score = 35 + double(std::min<qint64>(n, 10));
        item.minutes = 60;
        item.project = project;
        items.push_back(std::move(item));
    }

    if (!rules.snoozed.isEmpty())
        items.removeIf([&](const Item &item) {
            const auto it = rules.snoozed.constFind(item.id);
            return it != rules.snoozed.constEnd() && *it > now;
        });
    if (!rules.first.isEmpty())
        for (Item &item : items)
            if (rules.first.contains(item.ruleKey())) {
                item.pinned = true;
                item.score += 15;
            }
    // Sorted by index: an item is a large value, moved once into its place, in the same list
    // (a second list of them would be fresh memory at every build).
    QList<qsizetype> order(items.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&items](qsizetype a, qsizetype b) {
        if (items[a].score != items[b].score)
            return items[a].score > items[b].score;
        return items[a].title < items[b].title;
    });
    // Place `order[j]` at j, one cycle of the permutation at a time.
    QList<bool> placed(items.size(), false);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (placed[i] || order[i] == i)
            continue;
        Item held = std::move(items[i]);
        qsizetype j = i;
        while (true) {
            placed[j] = true;
            const qsizetype from = order[j];
            if (from == i) {
                items[j] = std::move(held);
                break;
            }
            items[j] = std::move(items[from]);
            j = from;
        }
    }
    return items;
}

QList<Project> projects(const QList<ProjectSeen> &seen, const QDateTime &now, int keep)
{
    QList<Project> list;
    QHash<QString, qsizetype> byKey;
    for (const ProjectSeen &one : seen) {
        const QString key = projectKey(one.name);
        qsizetype at = byKey.value(key, -1);
        if (at < 0) {
            Project project;
            project.name = one.name;
            list << project;
            at = list.size() - 1;
            byKey.insert(key, at);
        }
        Project &project = list[at];
        project.hours += one.hours;
        project.tokens += one.tokens;
        project.agents += one.agents;
        project.waiting += one.waiting;
        if (!project.path && !one.path.isEmpty())
            project.path = one.path;
        if (one.agents > 0)
            project.last = now;
    }
    std::stable_sort(list.begin(), list.end(), [](const Project &a, const Project &b) {
        if (a.agents != b.agents)
            return a.agents > b.agents;
        if (a.hours != b.hours)
            return a.hours > b.hours;
        return a.tokens > b.tokens;
    });
    if (list.size() > keep)
        list.resize(std::max(keep, 0));
    assignColours(list);
    return list;
}

void assignColours(QList<Project> &projects)
{
    QList<qsizetype> order(projects.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return projects[a].name < projects[b].name; });
    QSet<QString> used;
    QSet<int> families;
    for (const qsizetype at : std::as_const(order)) {
        Project &project = projects[at];
        const std::uint32_t start = nameHash(projectKey(project.name), 7) % 8;
        QStringList candidates;
        for (std::uint32_t i = 0; i < 8; ++i)
            candidates << QString::fromLatin1(kPalette[(start + i) % 8]);
        QString picked;
        for (const QString &c : std::as_const(candidates))
            if (!used.contains(c) && !families.contains(colourFamily(c))) {
                picked = c;
                break;
            }
        if (picked.isEmpty())
            for (const QString &c : std::as_const(candidates))
                if (!used.contains(c)) {
                    picked = c;
                    break;
                }
        if (picked.isEmpty())
            picked = candidates.first();
        used.insert(picked);
        families.insert(colourFamily(picked));
        project.colour = picked;
    }
}

} // namespace mivel::work
