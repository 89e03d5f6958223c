#include "work/githubaccess.h"
#include "app/graphemes.h"

#include "app/childprocess.h"
#include "app/log.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace mivel::work {
namespace {

constexpr qint64 kFresh = 300; // seconds a good answer is kept
constexpr int kMessageLength = 200;
constexpr int kAuthRequired = 4; // gh's exit status when it has no account to use

const char *const kQuery[] = {
    "query {",
    "  viewer { login }",
    "  review: search(query: \"is:pr is:open archived:false review-requested:@me\", type: ISSUE, first: 20) { nodes { ...pr } }",
    "  mine: search(query: \"is:pr is:open archived:false author:@me\", type: ISSUE, first: 20) { nodes { ...pr } }",
    "  issues: search(query: \"is:issue is:open archived:false assignee:@me\", type: ISSUE, first: 20) {",
    "    nodes { ... on Issue { number title url updatedAt repository { nameWithOwner } } }",
    "  }",
    "}",
    "fragment pr on PullRequest {",
    "  number title url isDraft updatedAt headRefName baseRefName bodyText additions deletions",
    "  latestReviews(first: 5) { nodes { author { login } state } }",
    "  author { login }",
    "  repository { nameWithOwner }",
    "  reviewDecision",
    "  reviewRequests(first: 5) { nodes { requestedReviewer { ... on User { login } } } }",
    "  commits(last: 1) { nodes { commit { statusCheckRollup { state contexts(first: 30) { nodes {",
    "    ... on CheckRun { name conclusion status } ... on StatusContext { context state } } } } } } }",
    "}",
};

} // namespace

QStringList GitHubAccess::candidates(const QString &home)
{
    QStringList paths{QStringLiteral("/usr/bin/gh"), QStringLiteral("/usr/local/bin/gh"),
                      QStringLiteral("/home/linuxbrew/.linuxbrew/bin/gh")};
    if (!home.isEmpty())
        paths << home + QStringLiteral("/.local/bin/gh");
    paths << QStringLiteral("/snap/bin/gh");
    return paths;
}

std::optional<QString> GitHubAccess::ghPath(const QStringList &candidates)
{
    for (const QString &path : candidates) {
        const QFileInfo file(path);
        if (file.isFile() && file.isExecutable())
            return path;
    }
    return std::nullopt;
}

QString GitHubAccess::queryArgument()
{
    QStringList lines;
    for (const char *line : kQuery)
        lines << QString::fromLatin1(line);
    return QStringLiteral("query=") + lines.join(QLatin1Char('\n'));
}

QStringList GitHubAccess::quietEnvironment()
{
    return {QStringLiteral("GH_PROMPT_DISABLED=1"), QStringLiteral("GH_NO_UPDATE_NOTIFIER=1"),
            QStringLiteral("GH_NO_EXTENSION_UPDATE_NOTIFIER=1"), QStringLiteral("GH_SPINNER_DISABLED=1"),
            QStringLiteral("NO_COLOR=1"), QStringLiteral("CLICOLOR=0"), QStringLiteral("GH_PAGER=cat"),
            QStringLiteral("PAGER=cat"), QStringLiteral("GH_FORCE_TTY="), QStringLiteral("TERM=dumb")};
}

GitHubAccess::GitHubAccess(Setup setup)
    : m_setup(std::move(setup))
{
}

int GitHubAccess::runs() const
{
    QMutexLocker locker(&m_lock);
    return m_runs;
}

GitHubFeed::Result GitHubAccess::interpret(int status, const QByteArray &output, const QByteArray &error)
{
    using GitHubFeed::Problem;
    if (status != 0) {
        // The complaint first, then whatever the answer held.
        const QString text = QString::fromUtf8(error) + QString::fromUtf8(output);
        // 4 is gh's own status for "authentication required"; older versions only say so.
        if (status == kAuthRequired || text.contains(QLatin1String("auth login")) ||
            text.contains(QLatin1String("not logged")))
            return std::unexpected(Problem{Problem::Kind::SignedOut, {}});
        return std::unexpected(Problem{Problem::Kind::Failed, firstGraphemes(text, kMessageLength)});
    }
    std::optional<GitHubFeed::Feed> feed = GitHubFeed::parse(output);
    if (!feed)
        return std::unexpected(Problem{Problem::Kind::Failed, QStringLiteral("gh's answer held no data")});
    return std::move(*feed);
}

QCoro::Task<GitHubFeed::Result> GitHubAccess::load(std::shared_ptr<GitHubAccess> access, QDateTime now)
{
    GitHubAccess *self = access.get();
    using GitHubFeed::Problem;
    {
        QMutexLocker locker(&self->m_lock);
        if (self->m_last && self->m_last->first.secsTo(now) < kFresh) {
            GitHubFeed::Feed kept = self->m_last->second; // a copy: the slot keeps its answer
            co_return kept;
        }
    }
    const std::optional<QString> gh = ghPath(self->m_setup.candidates);
    if (!gh)
        co_return std::unexpected(Problem{Problem::Kind::NoTool, {}});
    {
        QMutexLocker locker(&self->m_lock);
        ++self->m_runs;
    }
    ChildProcess::Options options;
    options.environment = quietEnvironment() + self->m_setup.environment;
    options.separateError = true;
    QStringList arguments{QStringLiteral("api"), QStringLiteral("graphql"), QStringLiteral("-f"), queryArgument()};
    const std::optional<ChildProcess::Outcome> outcome =
        co_await ChildProcess::runWith(*gh, std::move(arguments), std::move(options), self->m_setup.timeout);
    if (!outcome)
        co_return std::unexpected(Problem{Problem::Kind::NoTool, {}});
    GitHubFeed::Result result = interpret(outcome->timedOut && outcome->status == 0 ? 1 : outcome->status, outcome->output,
                                          outcome->error);
    if (result) {
        QMutexLocker locker(&self->m_lock);
        self->m_last = std::pair{now, *result};
    } else if (result.error().kind == Problem::Kind::Failed) {
        // What gh said stays out of the card; the log keeps it (never its argv or environment).
        logLine(QStringLiteral("gh didn't give the code feed: ") +
                QString(result.error().message).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
    co_return result;
}

} // namespace mivel::work
