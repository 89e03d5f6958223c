#pragma once

// The work page's values and the pure rules over them: the work queue's items (coding agents
// waiting for the user, promises, mails waiting for an answer, tracker issues and pull requests
// to review, quiet projects), the projects
// with their git state, the user's standing choices ("work.rules": put first, snoozed) and the
// short texts the cards show. Pure; any thread.

#include "app/looseends.h"
#include "brief/briefevent.h"
#include "codingagents/agentwatch.h"
#include "promises/briefpromise.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <functional>
#include <cstdint>
#include <optional>

namespace mivel::work {

enum class ItemKind { Agent, Meeting, Promise, Person, Issue, Project };
// "agent", "meeting", "promise", "person", "issue", "project".
[[nodiscard]] QString kindName(ItemKind kind);

// The queue's sections, in this order.
enum class Group { Now, Today, Waiting, Later };
// "Now", "Today", "Waiting on you", "When there's time".
[[nodiscard]] QString groupTitle(Group group);

// One coding project: a folder the user works in.
struct Project {
    QString name;
    std::optional<QString> path; // the repository's (or folder's) absolute path
    double hours = 0;            // screen time this week
    std::int64_t tokens = 0;     // coding-agent tokens this week
    int agents = 0;              // coding agents running in it now
    int waiting = 0;             // of those, waiting for the user
    std::optional<QDateTime> last; // the last activity seen: now while an agent runs, else the last commit
    std::optional<QString> branch; // the branch, or "detached at <short hash>"
    std::optional<int> changed;    // uncommitted changed and untracked paths
    std::optional<QString> lastCommit; // the newest commit's subject, plain text
    std::optional<QDateTime> committed;
    std::optional<QString> colour;

    // Its path when known, else its name lower-cased.
    [[nodiscard]] QString id() const;
    // `colour`, else the palette colour of its name's hash.
    [[nodiscard]] QString tint() const;
    // (0, true) an agent is on it; (1, true) moving; (n, false) quiet for n days; (0, false)
    // nothing seen yet.
    struct Pulse {
        int count = 0;
        bool flag = false;
        bool operator==(const Pulse &) const = default;
    };
    [[nodiscard]] Pulse pulse(const QDateTime &now) const;
    bool operator==(const Project &) const = default;
};

struct Item {
    QString id; // the kind and its source's identity: stable across builds
    ItemKind kind = ItemKind::Project;
    QString title;
    QString why;
    double score = 0;
    int minutes = 0;
    bool pinned = false;
    std::optional<AgentProcess> agent;
    std::optional<LooseEnd> person;
    std::optional<brief::Promise> promise;
    std::optional<Project> project;
    std::optional<brief::Event> event; // a meeting's
    std::optional<QUrl> url;           // what it opens: a meeting's join link, an issue's page

    // What putting it first attaches to (lower-cased): the agent's folder, the project's id, the
    // person promised, the mail's sender; else the title.
    [[nodiscard]] QString ruleKey() const;
    [[nodiscard]] Group group() const;
    // "3 d", "40 min", or "" when the item has no start of waiting.
    [[nodiscard]] QString age(const QDateTime &now) const;
    bool operator==(const Item &) const = default;
};

// What the queue is built from, gathered by the work page.
struct Inputs {
    QDateTime now;
    QList<AgentProcess> agents;
    QList<LooseEnd> waiting;
    QList<brief::Promise> promises;
    QList<Project> projects;
    QList<brief::Event> events; // the calendar's, around now
    QList<Item> issues;         // the tracker's and the pull requests to review, as made
};

// The user's choices: rule keys put first (lower case) and items kept out until a time.
struct Rules {
    QSet<QString> first;
    QHash<QString, QDateTime> snoozed;
    bool operator==(const Rules &) const = default;
};
// {"first": [...], "snoozed": {"<id>": seconds since 2001}}; both members required. None when
// the text isn't such an object (a snooze that isn't a finite number, a "first" that isn't
// strings).
[[nodiscard]] std::optional<Rules> decodeRules(const QByteArray &json);
[[nodiscard]] QByteArray encodeRules(const Rules &rules);
// Snoozes that ran out by `now` dropped.
[[nodiscard]] Rules withoutPast(Rules rules, const QDateTime &now);

inline constexpr std::array<const char *, 8> kPalette = {"#A78BFA", "#38BDF8", "#34D399", "#F59E0B",
                                                         "#F472B6", "#818CF8", "#2DD4BF", "#FB923C"};
// The hue family (0 to 4) of a palette colour; -1 for any other text.
[[nodiscard]] int colourFamily(const QString &colour);

// Lower case, only letters and numbers ("My-App 2" → "myapp2").
[[nodiscard]] QString projectKey(const QString &name);
// h = seed; h = h × 31 + scalar for each code point, unsigned 32 bits.
[[nodiscard]] std::uint32_t nameHash(const QString &text, std::uint32_t seed);
// "2 days", "1 h 05", "2 h", "12 min", "1 min" (anything under 90 s, and NaN, negative spans).
[[nodiscard]] QString durationText(double seconds);

// A meeting's join link as an address to open: https (or http), else another scheme only when
// `handled` says the desktop has a program for it; none for anything else.
[[nodiscard]] std::optional<QUrl> joinUrl(const std::optional<QString> &join,
                                          const std::function<bool(const QString &scheme)> &handled = {});

// The ranked queue: waiting agents (not this app's own, waiting a minute or more), busy
// meetings from 45 minutes before their start to 5 minutes after it, promises,
// mails waiting for an answer, the issues as given and projects quiet for four days; snoozed items left out, items
// put first lifted by 15; by score, then title, stable.
[[nodiscard]] QList<Item> queue(const Inputs &inputs, const Rules &rules);

// One source's record of a project (screen time, token use, a running agent, a dev server),
// merged by `projectKey` of the name: the first name met is kept, and the first path.
struct ProjectSeen {
    QString name;
    QString path; // "" when unknown
    double hours = 0;
    std::int64_t tokens = 0;
    int agents = 0;
    int waiting = 0;
};
// The projects: merged, sorted by agents, hours, tokens (higher first, stable), at most `keep`,
// each given a colour (its own hash's when free, else the first palette colour of a family no
// other project has, else the first unused colour). `last` is `now` for a project with an agent.
[[nodiscard]] QList<Project> projects(const QList<ProjectSeen> &seen, const QDateTime &now, int keep = 8);
void assignColours(QList<Project> &projects);

} // namespace mivel::work
