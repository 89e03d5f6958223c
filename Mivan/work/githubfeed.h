#pragma once

// The work page's code feed: the pull requests waiting for the user's review, the user's own
// open pull requests with their checks and reviewers, and the issues assigned to the user, as
// GitHub's command-line program `gh` prints them for one read-only GraphQL query. Reading is
// strict about types and tolerant about holes: a node that isn't an object (GitHub gives null
// for what it can't show) is skipped, not the list it is in. Also the review work item of a pull
// request, the phrases and badges of reviews, and the texts the code card shows. Pure; any
// thread.

#include "work/workcommand.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <expected>
#include <optional>
#include <utility>

class QJsonObject;

namespace mivel::work::GitHubFeed {

// One automated check of a pull request.
struct Check {
    enum class State { Passed, Failed, Running, Skipped };
    QString name;
    State state = State::Running;
    bool operator==(const Check &) const = default;
};

// One reviewer: someone who reviewed (with GitHub's review state), or was asked and hasn't.
struct Reviewer {
    QString login;
    std::optional<QString> state;
    bool operator==(const Reviewer &) const = default;
};

// The combined state of a pull request's checks; `failing` names the first failing check.
struct Checks {
    enum class Kind { None, Passing, Running, Failing };
    Kind kind = Kind::None;
    QString failing;
    bool operator==(const Checks &) const = default;
};

struct PR {
    int number = 0;
    QString title;
    QString repo; // "owner/name"
    std::optional<QUrl> url; // https only
    std::optional<QDateTime> updated; // none when GitHub gave no readable time
    bool draft = false;
    QString author;
    Checks checks;
    std::optional<QString> review; // GitHub's review decision ("APPROVED", …)
    QStringList reviewers;         // the logins asked to review
    std::optional<QString> agent;  // "Claude Code" or "Codex" when one made it
    QList<Check> checkList;
    QList<Reviewer> reviewerList;  // latest reviews, then those asked who haven't reviewed
    int additions = 0;
    int deletions = 0;
    QString branch;
    QString base;

    // "owner/name#12".
    [[nodiscard]] QString id() const;
    bool operator==(const PR &) const = default;
};

struct Issue {
    int number = 0;
    QString title;
    QString repo;
    std::optional<QUrl> url;
    std::optional<QDateTime> updated;
    [[nodiscard]] QString id() const;
    bool operator==(const Issue &) const = default;
};

struct Feed {
    QList<PR> review;
    QList<PR> mine;
    QList<Issue> issues;
    std::optional<QString> account;
    bool operator==(const Feed &) const = default;
};

// Why there is no feed: `gh` isn't there (or doesn't start), isn't signed in, or failed (with
// what it said, for the log).
struct Problem {
    enum class Kind { Failed, NoTool, SignedOut };
    Kind kind = Kind::Failed;
    QString message;
    bool operator==(const Problem &) const = default;
};

using Result = std::expected<Feed, Problem>;

// The feed in `gh`'s answer; none when the text isn't JSON or has no "data" object (an answer
// that says nothing is no empty feed).
[[nodiscard]] std::optional<Feed> parse(const QByteArray &text);

// An RFC 3339 date and time ("2024-05-01T09:30:00Z", "…T09:30:00.123+02:00"), fractions of a
// second read; none for anything else.
[[nodiscard]] std::optional<QDateTime> readTime(QStringView text);

[[nodiscard]] std::optional<PR> readPR(const QJsonObject &node);
[[nodiscard]] std::optional<Issue> readIssue(const QJsonObject &node);
[[nodiscard]] std::optional<Check> readCheck(const QJsonObject &node);
[[nodiscard]] std::optional<Reviewer> readReview(const QJsonObject &node);
[[nodiscard]] bool isFailingContext(const QJsonObject &node);

// The queue's item for a pull request waiting for the user's review: "gh:owner/name#12",
// "Review …", its repository and number with the days it has waited, 60 to 80 by those days,
// 20 minutes, its link.
[[nodiscard]] Item reviewItem(const PR &pr, const QDateTime &now);

// "approved", "asked for changes", "commented", else "asked to review".
[[nodiscard]] QString reviewPhrase(const std::optional<QString> &state);
// The badge of a review: its symbol and colour; none for a state without one.
[[nodiscard]] std::optional<std::pair<QString, QString>> reviewBadge(const std::optional<QString> &state);

// "5 min ago", "3 h ago", "yesterday", "4 days ago"; "" without a time.
[[nodiscard]] QString ageText(const std::optional<QDateTime> &date, const QDateTime &now);
// The checks pill: its text, symbol and colour.
struct Pill {
    QString text;
    QString symbol;
    QString colour; // "#RRGGBB", or "" for the dim text colour
    bool operator==(const Pill &) const = default;
};
[[nodiscard]] Pill checksPill(const Checks &checks);
// The review decision's label and colour ("" for the soft text colour); none for other decisions.
[[nodiscard]] std::optional<Pill> reviewDecisionLabel(const std::optional<QString> &review);

// A change's five blocks: the green ones (none without additions, else the added share of five,
// halves up, one at least) and the red ones (the rest, none without deletions).
[[nodiscard]] std::pair<int, int> diffBlocks(int additions, int deletions);

} // namespace mivel::work::GitHubFeed
