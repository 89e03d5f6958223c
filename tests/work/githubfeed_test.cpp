// The code feed: gh's GraphQL answer read strictly (holes skipped, not whole lists), RFC 3339
// times with and without fractions, checks and reviewers, the review item and the card's texts;
// then gh itself: fake programs at injected places (an answer, complaints, invalid UTF-8, a
// hang that traps TERM, what it was started with) and Debian's real gh signed out.
#include "work/githubaccess.h"
#include "work/githubfeed.h"

#include "support/coro.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

using namespace mivel;
using namespace mivel::work;

namespace {

const QDateTime kNow = QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());

QByteArray answer(const QByteArray &data)
{
    return "{\"data\":" + data + "}";
}

// A pull request node with what a test names over a plain one.
QByteArray prNode(const QByteArray &extra)
{
    return R"({"number":12,"title":"Fix login","url":"https://github.com/o/r/pull/12","repository":{"nameWithOwner":"o/r"},"updatedAt":"2026-03-09T12:00:00Z")" +
           (extra.isEmpty() ? QByteArray() : "," + extra) + "}";
}

GitHubFeed::PR onlyReview(const QByteArray &node)
{
    const auto feed = GitHubFeed::parse(answer(R"({"review":{"nodes":[)" + node + "]}}"));
    if (!feed || feed->review.size() != 1)
        return {};
    return feed->review.first();
}

QByteArray rollup(const QByteArray &state, const QByteArray &contexts)
{
    return R"("commits":{"nodes":[{"commit":{"statusCheckRollup":{)" + state + R"("contexts":{"nodes":[)" + contexts + "]}}}}]}";
}

} // namespace

TEST(GitHubFeedParse, AnswersWithoutDataAreNoFeedAndHolesDropOnlyThemselves)
{
    // Not JSON, no object, "data" null or missing: no feed at all (never an empty one).
    for (const QByteArray &text : {QByteArray("not json"), QByteArray("[]"), QByteArray(R"({"data":null})"),
                                   QByteArray(R"({"errors":[{"message":"Bad credentials"}]})"), QByteArray()})
        EXPECT_FALSE(GitHubFeed::parse(text).has_value()) << text.constData();

    // A null among the nodes (GitHub's for what it can't show) and nodes without a title or with
    // a text number drop alone; the rest keep their order.
    const auto feed = GitHubFeed::parse(answer(
        R"({"viewer":{"login":"ann"},"review":{"nodes":[null,)" + prNode("") +
        R"(,{"number":"13","title":"x"},{"number":14},)" + prNode(R"("number":15)").replace("\"number\":12,", "") +
        R"x(]},"mine":{"nodes":[]},"issues":{"nodes":[{"number":3,"title":"Crash","url":"javascript:alert(1)","repository":{"nameWithOwner":"o/r"}},null]}})x"));
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->account, QStringLiteral("ann"));
    ASSERT_EQ(feed->review.size(), 2);
    EXPECT_EQ(feed->review[0].number, 12);
    EXPECT_EQ(feed->review[1].number, 15);
    EXPECT_EQ(feed->review[0].id(), QStringLiteral("o/r#12"));
    EXPECT_TRUE(feed->mine.isEmpty());
    ASSERT_EQ(feed->issues.size(), 1);
    // A link that isn't https is no link.
    EXPECT_FALSE(feed->issues[0].url.has_value());
    EXPECT_EQ(feed->review[0].url, QUrl(QStringLiteral("https://github.com/o/r/pull/12")));
}

TEST(GitHubFeedParse, TimesReadAsRfc3339WithFractionsAndOffsets)
{
    struct Case {
        const char *text;
        std::optional<qint64> msecs; // since the epoch
    };
    const Case cases[] = {
        {"2026-03-09T12:00:00Z", 1773057600000},
        {"2026-03-09T12:00:00.5Z", 1773057600500},        // GitHub's fractions read (no "20,000 days ago")
        {"2026-03-09T12:00:00.123456789Z", 1773057600123},
        {"1985-04-12T23:20:50.52Z", 482196050520},         // RFC 3339 §5.8
        {"1996-12-19T16:39:57-08:00", 851042397000},
        {"1937-01-01T12:00:27.87+00:20", -1041337172130},
        {"2026-03-09t12:00:00z", 1773057600000},
        {"2026-03-09T12:00:00", std::nullopt},            // no offset
        {"2026-03-09 12:00:00Z", std::nullopt},
        {"2026-02-30T12:00:00Z", std::nullopt},
        {"2026-03-09T24:00:00Z", std::nullopt},
        {"2026-03-09T12:00:00.Z", std::nullopt},
        {"2026-03-09T12:00:00+0100", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto time = GitHubFeed::readTime(QString::fromLatin1(c.text));
        ASSERT_EQ(time.has_value(), c.msecs.has_value()) << c.text;
        if (time)
            EXPECT_EQ(time->toMSecsSinceEpoch(), *c.msecs) << c.text;
    }
    // A pull request updated with fractions reads its time, and its age is a day, not decades.
    const GitHubFeed::PR pr = onlyReview(prNode(R"("updatedAt":"2026-03-09T11:59:59.250Z")").replace(R"("updatedAt":"2026-03-09T12:00:00Z",)", ""));
    ASSERT_TRUE(pr.updated);
    EXPECT_EQ(GitHubFeed::ageText(pr.updated, kNow), QStringLiteral("yesterday"));
    EXPECT_EQ(GitHubFeed::reviewItem(pr, kNow).score, 64);
}

TEST(GitHubFeedParse, ChecksReviewersAndTheAgentThatMadeIt)
{
    // The first failing context names the failure: a check run by its name, a status by its context.
    GitHubFeed::PR pr = onlyReview(prNode(rollup(R"("state":"FAILURE",)",
                                                 R"({"name":"lint","conclusion":"SUCCESS"},{"name":"test","conclusion":"FAILURE"})")));
    EXPECT_EQ(pr.checks, (GitHubFeed::Checks{GitHubFeed::Checks::Kind::Failing, QStringLiteral("test")}));
    EXPECT_EQ(GitHubFeed::checksPill(pr.checks).text, QStringLiteral("test failing"));
    pr = onlyReview(prNode(rollup(R"("state":"ERROR",)", R"({"context":"ci/build","state":"ERROR"})")));
    EXPECT_EQ(pr.checks.failing, QStringLiteral("ci/build"));
    // The first failing check without a name (none, empty, blanks) is "a check", never " failing"
    // and never the name of a later failure.
    for (const char *first : {R"({"state":"ERROR"})", R"({"context":"","state":"ERROR"})", R"({"name":" ","conclusion":"FAILURE"})"}) {
        pr = onlyReview(prNode(rollup(R"("state":"ERROR",)", QByteArray(first) + R"(,{"name":"e2e","conclusion":"TIMED_OUT"})")));
        EXPECT_EQ(GitHubFeed::checksPill(pr.checks).text, QStringLiteral("a check failing")) << first;
    }
    pr = onlyReview(prNode(rollup(R"("state":"ERROR",)", R"({"context":"","state":"ERROR"},{"name":" ","conclusion":"FAILURE"},{"name":"e2e","conclusion":"TIMED_OUT"})")));
    ASSERT_EQ(pr.checkList.size(), 3);
    EXPECT_TRUE(pr.checkList[0].name.isEmpty());
    pr = onlyReview(prNode(rollup(R"("state":"FAILURE",)", R"({"context":"","state":"ERROR"})")));
    EXPECT_EQ(GitHubFeed::checksPill(pr.checks).text, QStringLiteral("a check failing"));
    // Only cancelled: failing "a check", while the list says failed.
    pr = onlyReview(prNode(rollup(R"("state":"FAILURE",)", R"({"name":"deploy","conclusion":"CANCELLED"})")));
    EXPECT_EQ(pr.checks.failing, QStringLiteral("a check"));
    ASSERT_EQ(pr.checkList.size(), 1);
    EXPECT_EQ(pr.checkList[0].state, GitHubFeed::Check::State::Failed);
    // Running, skipped, no state; a null context drops alone.
    pr = onlyReview(prNode(rollup("", R"({"name":"a"},null,{"name":"b","conclusion":"NEUTRAL"},{"context":"c","state":"SUCCESS"})")));
    EXPECT_EQ(pr.checks.kind, GitHubFeed::Checks::Kind::None);
    ASSERT_EQ(pr.checkList.size(), 3);
    EXPECT_EQ(pr.checkList[0].state, GitHubFeed::Check::State::Running);
    EXPECT_EQ(pr.checkList[1].state, GitHubFeed::Check::State::Skipped);
    EXPECT_EQ(pr.checkList[2].state, GitHubFeed::Check::State::Passed);
    EXPECT_EQ(onlyReview(prNode(rollup(R"("state":"EXPECTED",)", ""))).checks.kind, GitHubFeed::Checks::Kind::Running);

    // Asked: ann and bob (and a team, which has no login); bob approved.
    pr = onlyReview(prNode(R"("reviewRequests":{"nodes":[{"requestedReviewer":{"login":"ann"}},{"requestedReviewer":{}},{"requestedReviewer":{"login":"bob"}}]},)"
                           R"("latestReviews":{"nodes":[{"author":{"login":"bob"},"state":"APPROVED"}]})"));
    EXPECT_EQ(pr.reviewers, (QStringList{QStringLiteral("ann"), QStringLiteral("bob")}));
    EXPECT_EQ(pr.reviewerList, (QList<GitHubFeed::Reviewer>{{QStringLiteral("bob"), QStringLiteral("APPROVED")}, {QStringLiteral("ann"), std::nullopt}}));

    struct AgentCase {
        const char *branch;
        const char *body;
        std::optional<QString> agent;
    };
    const AgentCase agents[] = {
        {"Claude/fix-login", "", QStringLiteral("Claude Code")},
        {"codex-refactor", "", QStringLiteral("Codex")},
        {"feature/x", "Generated with Claude Code", QStringLiteral("Claude Code")},
        {"feature/x", "made with codex", std::nullopt},
        {"codex/x", "Claude Code wrote it", QStringLiteral("Claude Code")},
    };
    for (const AgentCase &c : agents) {
        pr = onlyReview(prNode(QStringLiteral(R"("headRefName":"%1","bodyText":"%2")").arg(QLatin1String(c.branch), QLatin1String(c.body)).toUtf8()));
        EXPECT_EQ(pr.agent, c.agent) << c.branch << " " << c.body;
        EXPECT_EQ(pr.branch, QLatin1String(c.branch));
    }
}

TEST(GitHubFeedParse, ReviewItemsAgesAndLabels)
{
    GitHubFeed::PR pr;
    pr.number = 12;
    pr.title = QStringLiteral("Fix login");
    pr.repo = QStringLiteral("o/r");
    struct Case {
        std::optional<qint64> ago; // seconds
        const char *why;
        double score;
        const char *age;
    };
    const Case cases[] = {
        {36 * 3600, "o/r #12 · 1 day", 64, "yesterday"},
        {10 * 86400, "o/r #12 · 10 days", 80, "10 days ago"},
        {-30, "o/r #12", 60, "1 min ago"},
        {119, "o/r #12", 60, "1 min ago"},
        {120, "o/r #12", 60, "2 min ago"},
        {3599, "o/r #12", 60, "59 min ago"},
        {3600, "o/r #12", 60, "1 h ago"},
        {86399, "o/r #12", 60, "23 h ago"},
        {172800, "o/r #12 · 2 days", 68, "2 days ago"},
        {std::nullopt, "o/r #12", 60, ""}, // no time known: no age, never "20,000 days"
    };
    for (const Case &c : cases) {
        pr.updated = c.ago ? std::optional<QDateTime>(kNow.addSecs(-*c.ago)) : std::nullopt;
        const Item item = GitHubFeed::reviewItem(pr, kNow);
        EXPECT_EQ(item.id, QStringLiteral("gh:o/r#12"));
        EXPECT_EQ(item.title, QStringLiteral("Review Fix login"));
        EXPECT_EQ(item.kind, ItemKind::Issue);
        EXPECT_EQ(item.minutes, 20);
        EXPECT_EQ(item.why, QString::fromUtf8(c.why));
        EXPECT_EQ(item.score, c.score) << c.why;
        EXPECT_EQ(GitHubFeed::ageText(pr.updated, kNow), QString::fromUtf8(c.age));
    }
    EXPECT_EQ(GitHubFeed::reviewPhrase(QStringLiteral("CHANGES_REQUESTED")), QStringLiteral("asked for changes"));
    EXPECT_EQ(GitHubFeed::reviewPhrase(QStringLiteral("DISMISSED")), QStringLiteral("asked to review"));
    EXPECT_FALSE(GitHubFeed::reviewBadge(QStringLiteral("DISMISSED")).has_value());
    EXPECT_EQ(GitHubFeed::reviewBadge(QStringLiteral("APPROVED"))->first, QStringLiteral("checkmark"));
    EXPECT_EQ(GitHubFeed::reviewDecisionLabel(QStringLiteral("CHANGES_REQUESTED"))->text, QStringLiteral("Changes asked"));
    EXPECT_FALSE(GitHubFeed::reviewDecisionLabel(QStringLiteral("approved")).has_value());
}

TEST(GitHubFeedAnswer, WhatGhEndedWithDecidesTheProblem)
{
    using Kind = GitHubFeed::Problem::Kind;
    const QByteArray feed = answer(R"({"viewer":{"login":"ann"}})");
    struct Case {
        int status;
        QByteArray out;
        QByteArray err;
        std::optional<Kind> problem; // none: a feed
        QString message;
    };
    const Case cases[] = {
        {0, feed, "", std::nullopt, {}},
        // A notice on standard error beside a good answer doesn't spoil it.
        {0, feed, "A new release of gh is available: 2.23.0 → 2.40.0\n", std::nullopt, {}},
        {0, "not json", "", Kind::Failed, QStringLiteral("gh's answer held no data")},
        {0, R"({"errors":[{"message":"x"}]})", "", Kind::Failed, QStringLiteral("gh's answer held no data")},
        {4, "", "To get started with GitHub CLI, please run:  gh auth login\n", Kind::SignedOut, {}},
        {1, "", "You are not logged into any GitHub hosts.", Kind::SignedOut, {}},
        {1, "", "GH AUTH LOGIN", Kind::Failed, QStringLiteral("GH AUTH LOGIN")},
        {1, QByteArray(500, 'x'), "", Kind::Failed, QString(200, QLatin1Char('x'))},
        {1, "", "", Kind::Failed, {}},
        {15, "", "", Kind::Failed, {}}, // stopped by the time-out
    };
    for (const Case &c : cases) {
        const GitHubFeed::Result result = GitHubAccess::interpret(c.status, c.out, c.err);
        ASSERT_EQ(result.has_value(), !c.problem.has_value()) << c.status << " " << c.err.constData();
        if (!result) {
            EXPECT_EQ(result.error().kind, *c.problem) << c.err.constData();
            EXPECT_EQ(result.error().message, c.message);
        }
    }
}

TEST(GitHubFeedAnswer, TheQueryIsTheOneDocument)
{
    const QString query = GitHubAccess::queryArgument();
    EXPECT_EQ(query.size(), 981);
    EXPECT_TRUE(query.startsWith(QStringLiteral("query=query {\n  viewer { login }\n")));
    EXPECT_EQ(query.count(QLatin1Char('\n')), 17);
    EXPECT_FALSE(query.endsWith(QLatin1Char('\n')));
    // What each column asks GitHub for: its search, open and unarchived only, under the alias the
    // reader looks for; nothing that writes.
    const QString document = query.mid(6);
    const std::pair<const char *, const char *> searches[] = {
        {"review", "is:pr is:open archived:false review-requested:@me"},
        {"mine", "is:pr is:open archived:false author:@me"},
        {"issues", "is:issue is:open archived:false assignee:@me"},
    };
    for (const auto &[alias, search] : searches)
        EXPECT_TRUE(document.contains(QStringLiteral("%1: search(query: \"%2\", type: ISSUE, first: 20)").arg(QLatin1String(alias), QLatin1String(search))))
            << alias;
    EXPECT_FALSE(document.contains(QStringLiteral("mutation"), Qt::CaseInsensitive));
    // Every brace closes, and the fragment the pull requests use is the one defined.
    EXPECT_EQ(document.count(QLatin1Char('{')), document.count(QLatin1Char('}')));
    EXPECT_EQ(document.count(QStringLiteral("...pr }")), 2);
    EXPECT_TRUE(document.contains(QStringLiteral("fragment pr on PullRequest {")));
}

namespace {

// gh stand-ins in a folder of their own, found only where they are put (never through PATH).
struct FakeGh {
    QTemporaryDir dir;
    QString add(const QString &name, const QByteArray &script, bool executable = true)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n" + script);
        file.close();
        file.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner : QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    std::shared_ptr<GitHubAccess> access(const QStringList &places, std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        return std::make_shared<GitHubAccess>(GitHubAccess::Setup{places, timeout, {}});
    }
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(GitHubAccessRun, FirstExecutablePlaceAnswersAndAGoodAnswerIsKeptFiveMinutes)
{
    FakeGh gh;
    const QString record = gh.dir.path() + QStringLiteral("/record");
    const QString notExecutable = gh.add(QStringLiteral("gh0"), "exit 0\n", false);
    const QString first = gh.add(QStringLiteral("gh1"),
                                 "printf '%s\\n' \"$#\" \"$1\" \"$2\" \"$3\" >> " + record.toUtf8() +
                                     "\nprintf '%s' \"$4\" > " + record.toUtf8() + ".query\n"
                                     "env > " + record.toUtf8() + ".env\n"
                                     "echo 'A new release of gh is available' >&2\n"
                                     "printf '%s' '" + answer(R"({"viewer":{"login":"ann"},"review":{"nodes":[)" + prNode("") + "]}}") + "'\n");
    const QString second = gh.add(QStringLiteral("gh2"), "echo '{\"data\":{\"viewer\":{\"login\":\"other\"}}}'\n");
    auto access = gh.access({gh.dir.path() + QStringLiteral("/missing"), notExecutable, first, second});

    GitHubFeed::Result result = test::await(GitHubAccess::load(access, kNow));
    ASSERT_TRUE(result) << result.error().message.toStdString();
    EXPECT_EQ(result->account, QStringLiteral("ann"));
    ASSERT_EQ(result->review.size(), 1);
    // Four arguments, the query as one; quiet, uncoloured, without prompts.
    EXPECT_EQ(readAll(record), "4\napi\ngraphql\n-f\n");
    EXPECT_EQ(QString::fromUtf8(readAll(record + QStringLiteral(".query"))), GitHubAccess::queryArgument());
    const QByteArray env = readAll(record + QStringLiteral(".env"));
    for (const char *entry : {"GH_PROMPT_DISABLED=1", "GH_NO_UPDATE_NOTIFIER=1", "NO_COLOR=1", "GH_PAGER=cat"})
        EXPECT_TRUE(env.contains(QByteArray("\n") + entry + "\n") || env.startsWith(QByteArray(entry) + "\n")) << entry;

    // 299.9 s later, and with the clock set back: the kept answer (whole, each time), gh not run again.
    EXPECT_EQ(test::await(GitHubAccess::load(access, kNow.addMSecs(299900))), result);
    EXPECT_EQ(test::await(GitHubAccess::load(access, kNow.addSecs(-3600))), result);
    EXPECT_EQ(access->runs(), 1);
    // Kept even when gh has gone meanwhile.
    QFile::remove(first);
    const GitHubFeed::Result kept = test::await(GitHubAccess::load(access, kNow.addSecs(200)));
    ASSERT_TRUE(kept) << kept.error().message.toStdString();
    EXPECT_EQ(kept->account, QStringLiteral("ann"));
    // At 300 s gh runs again (now the next place).
    const GitHubFeed::Result again = test::await(GitHubAccess::load(access, kNow.addSecs(300)));
    ASSERT_TRUE(again) << again.error().message.toStdString();
    EXPECT_EQ(again->account, QStringLiteral("other"));
    EXPECT_EQ(access->runs(), 2);
}

TEST(GitHubAccessRun, FailuresAreNotKeptAndAHangIsStopped)
{
    FakeGh gh;
    using Kind = GitHubFeed::Problem::Kind;
    EXPECT_EQ(test::await(GitHubAccess::load(gh.access({gh.dir.path() + QStringLiteral("/none")}), kNow)).error().kind, Kind::NoTool);

    // An answer that isn't one: failed, and run again at once (not kept for five minutes).
    const QString silent = gh.add(QStringLiteral("silent"), "printf 'Welcome to GitHub CLI!\\n'\n");
    auto access = gh.access({silent});
    EXPECT_EQ(test::await(GitHubAccess::load(access, kNow)).error().kind, Kind::Failed);
    EXPECT_EQ(test::await(GitHubAccess::load(access, kNow.addSecs(1))).error().kind, Kind::Failed);
    EXPECT_EQ(access->runs(), 2);

    // Invalid UTF-8 on both streams: read, never a crash.
    const QString garbled = gh.add(QStringLiteral("garbled"), "printf '\\377\\376{\\300' ; printf '\\377auth login' >&2; exit 1\n");
    EXPECT_EQ(test::await(GitHubAccess::load(gh.access({garbled}), kNow)).error().kind, Kind::SignedOut);

    // A gh that traps TERM and hangs: stopped (TERM, then KILL) and reported as failed.
    const QString hang = gh.add(QStringLiteral("hang"), "trap '' TERM\necho 'waiting' >&2\nwhile :; do sleep 1; done\n");
    const auto started = std::chrono::steady_clock::now();
    const GitHubFeed::Result hung = test::await(GitHubAccess::load(gh.access({hang}, std::chrono::milliseconds(300)), kNow));
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(hung);
    EXPECT_EQ(hung.error().kind, Kind::Failed);
    EXPECT_EQ(hung.error().message, QStringLiteral("waiting\n"));
    EXPECT_LT(took, std::chrono::seconds(6));
}

// Debian's own gh with nothing signed in (an empty configuration, no token): it says to sign in.
TEST(GitHubAccessRun, DebiansGhSignedOutAsksToSignIn)
{
    if (!QFileInfo(QStringLiteral("/usr/bin/gh")).isExecutable())
        GTEST_FAIL() << "gh isn't installed (scripts/debian-packages.txt lists it)";
    QTemporaryDir home;
    // Inside a CI job gh asks for GH_TOKEN instead of "gh auth login"; both are signed out.
    for (const char *actions : {"", "true"}) {
        SCOPED_TRACE(actions);
        auto access = std::make_shared<GitHubAccess>(GitHubAccess::Setup{
            {QStringLiteral("/usr/bin/gh")},
            std::chrono::seconds(30),
            {QStringLiteral("HOME=") + home.path(), QStringLiteral("GH_CONFIG_DIR=") + home.path() + QStringLiteral("/gh"),
             QStringLiteral("XDG_CONFIG_HOME=") + home.path(), QStringLiteral("GH_TOKEN="), QStringLiteral("GITHUB_TOKEN="),
             QStringLiteral("GH_ENTERPRISE_TOKEN="), QStringLiteral("GITHUB_ENTERPRISE_TOKEN="),
             QStringLiteral("GITHUB_ACTIONS=") + QLatin1String(actions)}});
        const GitHubFeed::Result result = test::await(GitHubAccess::load(access, kNow));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, GitHubFeed::Problem::Kind::SignedOut) << result.error().message.toStdString();
    }
    EXPECT_TRUE(GitHubAccess::ghPath(GitHubAccess::candidates(home.path())).has_value());
}
