#include "work/githubfeed.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace mivel::work::GitHubFeed {
namespace {

std::optional<QString> textOf(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<int> integerOf(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || number < -2147483648.0 || number > 2147483647.0)
        return std::nullopt;
    return int(number);
}

QJsonObject objectOf(const QJsonObject &object, QLatin1StringView key)
{
    return object.value(key).toObject();
}

// The objects of the "nodes" list of `object`'s member `key`; what isn't an object is skipped.
QList<QJsonObject> nodesOf(const QJsonObject &object, QLatin1StringView key)
{
    QList<QJsonObject> nodes;
    const QJsonValue list = objectOf(object, key).value(QLatin1StringView("nodes"));
    if (!list.isArray())
        return nodes;
    for (const QJsonValue &node : list.toArray())
        if (node.isObject())
            nodes << node.toObject();
    return nodes;
}

std::optional<QUrl> webAddress(const QJsonObject &node)
{
    const std::optional<QString> text = textOf(node, QLatin1StringView("url"));
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QDateTime> updatedOf(const QJsonObject &node)
{
    const std::optional<QString> text = textOf(node, QLatin1StringView("updatedAt"));
    return text ? readTime(*text) : std::nullopt;
}

QString statusOf(const QJsonObject &node)
{
    if (const auto conclusion = textOf(node, QLatin1StringView("conclusion")))
        return *conclusion;
    return textOf(node, QLatin1StringView("state")).value_or(QString());
}

std::optional<QString> agentOf(const QJsonObject &node)
{
    const QString branch = textOf(node, QLatin1StringView("headRefName")).value_or(QString()).toLower();
    const QString body = textOf(node, QLatin1StringView("bodyText")).value_or(QString());
    if (branch.startsWith(QLatin1String("claude/")) || body.contains(QLatin1String("Claude Code")))
        return QStringLiteral("Claude Code");
    if (branch.startsWith(QLatin1String("codex")) || body.contains(QLatin1String("Codex")))
        return QStringLiteral("Codex");
    return std::nullopt;
}

int digitsAt(QStringView text, qsizetype at, qsizetype count)
{
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

} // namespace

QString PR::id() const
{
    return repo + QLatin1Char('#') + QString::number(number);
}

QString Issue::id() const
{
    return repo + QLatin1Char('#') + QString::number(number);
}

std::optional<QDateTime> readTime(QStringView text)
{
    // yyyy-MM-ddTHH:mm:ss[.fraction](Z|±HH:mm)
    if (text.size() < 20 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-') || text[13] != QLatin1Char(':') ||
        text[16] != QLatin1Char(':') || (text[10] != QLatin1Char('T') && text[10] != QLatin1Char('t')))
        return std::nullopt;
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    qsizetype at = 19;
    int milliseconds = 0;
    if (at < text.size() && text[at] == QLatin1Char('.')) {
        ++at;
        int digits = 0;
        while (at < text.size() && text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9')) {
            if (digits < 3)
                milliseconds = milliseconds * 10 + (text[at].unicode() - '0');
            ++digits;
            ++at;
        }
        if (digits == 0)
            return std::nullopt;
        for (int d = digits; d < 3; ++d)
            milliseconds *= 10;
    }
    int offset = 0;
    if (at + 1 == text.size() && (text[at] == QLatin1Char('Z') || text[at] == QLatin1Char('z'))) {
        offset = 0;
    } else if (at + 6 == text.size() && (text[at] == QLatin1Char('+') || text[at] == QLatin1Char('-')) &&
               text[at + 3] == QLatin1Char(':')) {
        const int oh = digitsAt(text, at + 1, 2), om = digitsAt(text, at + 4, 2);
        if (oh < 0 || om < 0 || oh > 23 || om > 59)
            return std::nullopt;
        offset = (oh * 3600 + om * 60) * (text[at] == QLatin1Char('-') ? -1 : 1);
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    const QDateTime time(date, QTime(hour, minute, second, milliseconds), offset == 0 ? QTimeZone::utc() : QTimeZone(offset));
    if (!time.isValid())
        return std::nullopt;
    return time.toUTC();
}

bool isFailingContext(const QJsonObject &node)
{
    const QString status = statusOf(node);
    return status == QLatin1String("FAILURE") || status == QLatin1String("ERROR") || status == QLatin1String("TIMED_OUT");
}

std::optional<Check> readCheck(const QJsonObject &node)
{
    std::optional<QString> name = textOf(node, QLatin1StringView("name"));
    if (!name || name->trimmed().isEmpty())
        if (std::optional<QString> context = textOf(node, QLatin1StringView("context")))
            name = std::move(context);
    if (!name)
        return std::nullopt;
    if (name->trimmed().isEmpty())
        name = QString(); // shown as "a check", never as a blank
    const QString status = statusOf(node);
    Check check{*name, Check::State::Running};
    if (status == QLatin1String("SUCCESS"))
        check.state = Check::State::Passed;
    else if (status == QLatin1String("FAILURE") || status == QLatin1String("ERROR") || status == QLatin1String("TIMED_OUT") ||
             status == QLatin1String("CANCELLED"))
        check.state = Check::State::Failed;
    else if (status == QLatin1String("SKIPPED") || status == QLatin1String("NEUTRAL"))
        check.state = Check::State::Skipped;
    return check;
}

std::optional<Reviewer> readReview(const QJsonObject &node)
{
    const std::optional<QString> login = textOf(objectOf(node, QLatin1StringView("author")), QLatin1StringView("login"));
    if (!login)
        return std::nullopt;
    return Reviewer{*login, textOf(node, QLatin1StringView("state"))};
}

std::optional<PR> readPR(const QJsonObject &node)
{
    const std::optional<int> number = integerOf(node, QLatin1StringView("number"));
    const std::optional<QString> title = textOf(node, QLatin1StringView("title"));
    if (!number || !title)
        return std::nullopt;
    PR pr;
    pr.number = *number;
    pr.title = *title;
    pr.repo = textOf(objectOf(node, QLatin1StringView("repository")), QLatin1StringView("nameWithOwner")).value_or(QString());

    // The last commit's check rollup.
    const QList<QJsonObject> commits = nodesOf(node, QLatin1StringView("commits"));
    const QJsonValue rollupValue = commits.isEmpty() ? QJsonValue()
                                                     : objectOf(commits.first(), QLatin1StringView("commit"))
                                                           .value(QLatin1StringView("statusCheckRollup"));
    if (rollupValue.isObject()) {
        const QJsonObject rollup = rollupValue.toObject();
        const QList<QJsonObject> contexts = nodesOf(rollup, QLatin1StringView("contexts"));
        const QString state = textOf(rollup, QLatin1StringView("state")).value_or(QString());
        if (state == QLatin1String("SUCCESS")) {
            pr.checks.kind = Checks::Kind::Passing;
        } else if (state == QLatin1String("FAILURE") || state == QLatin1String("ERROR")) {
            pr.checks.kind = Checks::Kind::Failing;
            pr.checks.failing = QStringLiteral("a check");
            // The first failing check names the failure; one without a name is "a check", never
            // the name of another that failed after it.
            const auto first = std::ranges::find_if(contexts, isFailingContext);
            if (first != contexts.end())
                if (const auto check = readCheck(*first); check && !check->name.isEmpty())
                    pr.checks.failing = check->name;
        } else if (state == QLatin1String("PENDING") || state == QLatin1String("EXPECTED")) {
            pr.checks.kind = Checks::Kind::Running;
        }
        for (const QJsonObject &context : contexts)
            if (const auto check = readCheck(context))
                pr.checkList << *check;
    }

    for (const QJsonObject &request : nodesOf(node, QLatin1StringView("reviewRequests")))
        if (const auto login = textOf(objectOf(request, QLatin1StringView("requestedReviewer")), QLatin1StringView("login")))
            pr.reviewers << *login;
    for (const QJsonObject &review : nodesOf(node, QLatin1StringView("latestReviews")))
        if (const auto reviewer = readReview(review))
            pr.reviewerList << *reviewer;
    const QList<Reviewer> reviewed = pr.reviewerList;
    for (const QString &login : std::as_const(pr.reviewers))
        if (std::none_of(reviewed.cbegin(), reviewed.cend(), [&login](const Reviewer &r) { return r.login == login; }))
            pr.reviewerList << Reviewer{login, std::nullopt};

    pr.agent = agentOf(node);
    pr.url = webAddress(node);
    pr.updated = updatedOf(node);
    pr.draft = node.value(QLatin1StringView("isDraft")).toBool(false);
    pr.author = textOf(objectOf(node, QLatin1StringView("author")), QLatin1StringView("login")).value_or(QString());
    pr.review = textOf(node, QLatin1StringView("reviewDecision"));
    pr.additions = std::max(0, integerOf(node, QLatin1StringView("additions")).value_or(0));
    pr.deletions = std::max(0, integerOf(node, QLatin1StringView("deletions")).value_or(0));
    pr.branch = textOf(node, QLatin1StringView("headRefName")).value_or(QString());
    pr.base = textOf(node, QLatin1StringView("baseRefName")).value_or(QString());
    return pr;
}

std::optional<Issue> readIssue(const QJsonObject &node)
{
    const std::optional<int> number = integerOf(node, QLatin1StringView("number"));
    const std::optional<QString> title = textOf(node, QLatin1StringView("title"));
    if (!number || !title)
        return std::nullopt;
    Issue issue;
    issue.number = *number;
    issue.title = *title;
    issue.repo = textOf(objectOf(node, QLatin1StringView("repository")), QLatin1StringView("nameWithOwner")).value_or(QString());
    issue.url = webAddress(node);
    issue.updated = updatedOf(node);
    return issue;
}

std::optional<Feed> parse(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue dataValue = document.object().value(QLatin1StringView("data"));
    if (!dataValue.isObject())
        return std::nullopt;
    const QJsonObject data = dataValue.toObject();
    Feed feed;
    for (const QJsonObject &node : nodesOf(data, QLatin1StringView("issues")))
        if (auto issue = readIssue(node))
            feed.issues << std::move(*issue);
    for (const QJsonObject &node : nodesOf(data, QLatin1StringView("review")))
        if (auto pr = readPR(node))
            feed.review << std::move(*pr);
    for (const QJsonObject &node : nodesOf(data, QLatin1StringView("mine")))
        if (auto pr = readPR(node))
            feed.mine << std::move(*pr);
    feed.account = textOf(objectOf(data, QLatin1StringView("viewer")), QLatin1StringView("login"));
    return feed;
}

Item reviewItem(const PR &pr, const QDateTime &now)
{
    const qint64 days = pr.updated && pr.updated->isValid() ? std::max<qint64>(0, pr.updated->secsTo(now) / 86400) : 0;
    Item item;
    item.id = QStringLiteral("gh:") + pr.id();
    item.kind = ItemKind::Issue;
    item.title = QStringLiteral("Review ") + pr.title;
    item.why = pr.repo + QStringLiteral(" #") + QString::number(pr.number);
    if (days >= 1)
        item.why += QStringLiteral(" · ") + QString::number(days) + (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
    item.score = 60.0 + 4.0 * double(std::clamp<qint64>(days, 0, 5));
    item.minutes = 20;
    item.url = pr.url;
    return item;
}

QString reviewPhrase(const std::optional<QString> &state)
{
    if (state == QLatin1String("APPROVED"))
        return QStringLiteral("approved");
    if (state == QLatin1String("CHANGES_REQUESTED"))
        return QStringLiteral("asked for changes");
    if (state == QLatin1String("COMMENTED"))
        return QStringLiteral("commented");
    return QStringLiteral("asked to review");
}

std::optional<std::pair<QString, QString>> reviewBadge(const std::optional<QString> &state)
{
    if (state == QLatin1String("APPROVED"))
        return std::pair{QStringLiteral("checkmark"), QStringLiteral("#4ADE80")};
    if (state == QLatin1String("CHANGES_REQUESTED"))
        return std::pair{QStringLiteral("pencil"), QStringLiteral("#FDBA74")};
    if (state == QLatin1String("COMMENTED"))
        return std::pair{QStringLiteral("ellipsis"), QStringLiteral("#60A5FA")};
    return std::nullopt;
}

QString ageText(const std::optional<QDateTime> &date, const QDateTime &now)
{
    if (!date || !date->isValid())
        return {};
    const qint64 seconds = std::max<qint64>(0, date->secsTo(now));
    if (seconds < 3600)
        return QString::number(std::max<qint64>(1, seconds / 60)) + QStringLiteral(" min ago");
    if (seconds < 86400)
        return QString::number(seconds / 3600) + QStringLiteral(" h ago");
    const qint64 days = seconds / 86400;
    return days == 1 ? QStringLiteral("yesterday") : QString::number(days) + QStringLiteral(" days ago");
}

Pill checksPill(const Checks &checks)
{
    switch (checks.kind) {
    case Checks::Kind::Passing:
        return {QStringLiteral("Checks pass"), QStringLiteral("checkmark.circle.fill"), QStringLiteral("#4ADE80")};
    case Checks::Kind::Running:
        return {QStringLiteral("Checks running"), QStringLiteral("circle.dotted"), QStringLiteral("#60A5FA")};
    case Checks::Kind::Failing:
        return {checks.failing + QStringLiteral(" failing"), QStringLiteral("xmark.circle.fill"), QStringLiteral("#F87171")};
    case Checks::Kind::None:
        break;
    }
    return {QStringLiteral("No checks"), QStringLiteral("circle"), QString()};
}

std::optional<Pill> reviewDecisionLabel(const std::optional<QString> &review)
{
    if (review == QLatin1String("APPROVED"))
        return Pill{QStringLiteral("Approved"), {}, QStringLiteral("#4ADE80")};
    if (review == QLatin1String("CHANGES_REQUESTED"))
        return Pill{QStringLiteral("Changes asked"), {}, QStringLiteral("#FDBA74")};
    if (review == QLatin1String("REVIEW_REQUIRED"))
        return Pill{QStringLiteral("Needs review"), {}, QString()};
    return std::nullopt;
}

std::pair<int, int> diffBlocks(int additions, int deletions)
{
    const double total = double(additions) + double(deletions);
    const int green = additions == 0 ? 0 : std::max(1, int(std::lround(double(additions) / std::max(total, 1.0) * 5.0)));
    const int red = deletions == 0 ? 0 : 5 - green;
    return {green, red};
}

} // namespace mivel::work::GitHubFeed
