// The work page's code card and the queue's issues: pull requests to review join the queue after
// the tracker's issues, the card shows the feed's counts and rows with their buttons, asks the
// assistant with the pull request's own link, offers the Debian command when gh is missing, and
// a failed read is tried again five minutes later while the page is on screen.
#include "work/githubfeed.h"
#include "ui/graphite.h"
#include "work/workpage.h"

#include "workpageview.h"

#include "support/wait.h"

#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::work;

namespace {

const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());

GitHubFeed::PR pr(int number, const QString &title, GitHubFeed::Checks::Kind checks, bool linked = true)
{
    GitHubFeed::PR p;
    p.number = number;
    p.title = title;
    p.repo = QStringLiteral("o/r");
    if (linked)
        p.url = QUrl(QStringLiteral("https://github.com/o/r/pull/%1").arg(number));
    p.updated = kNow.addDays(-3);
    p.checks.kind = checks;
    p.checks.failing = checks == GitHubFeed::Checks::Kind::Failing ? QStringLiteral("test") : QString();
    p.branch = QStringLiteral("fix/%1").arg(number);
    return p;
}

struct Rig {
    QDateTime now = kNow;
    std::optional<GitHubFeed::Result> result;
    int reads = 0;
    QStringList asked;
    QList<QUrl> opened;
    QList<Item> issues;

    WorkPage::Services services()
    {
        WorkPage::Services s;
        s.clock = [this] { return now; };
        s.github = [this](QDateTime) -> QCoro::Task<GitHubFeed::Result> {
            ++reads;
            GitHubFeed::Result copy = *result; // co_return of a member would move it out
            co_return copy;
        };
        s.ghFound = [] { return true; };
        s.issues = [this](QDateTime) -> QCoro::Task<QList<Item>> {
            QList<Item> copy = issues;
            co_return copy;
        };
        s.ask = [this](const QString &text) { asked << text; };
        s.openUrl = [this](const QUrl &url) {
            opened << url;
            return true;
        };
        return s;
    }
};

GitHubFeed::Feed sampleFeed()
{
    GitHubFeed::Feed feed;
    feed.account = QStringLiteral("ann");
    // Asked to review, with failing checks: never counted as failing, never "Why is it failing?".
    feed.review << pr(7, QStringLiteral("Add <b>search</b>"), GitHubFeed::Checks::Kind::Failing);
    feed.mine << pr(12, QStringLiteral("Fix login"), GitHubFeed::Checks::Kind::Failing)
              << pr(13, QStringLiteral("Tidy"), GitHubFeed::Checks::Kind::Running)
              << pr(14, QStringLiteral("No link"), GitHubFeed::Checks::Kind::Failing, false);
    feed.mine[1].agent = QStringLiteral("Claude Code");
    feed.mine[0].checkList = {{QStringLiteral("lint"), GitHubFeed::Check::State::Passed}, {QStringLiteral("test"), GitHubFeed::Check::State::Failed}};
    GitHubFeed::Issue issue;
    issue.number = 3;
    issue.title = QStringLiteral("Crash on start");
    issue.repo = QStringLiteral("o/r");
    feed.issues << issue;
    return feed;
}

QVariantMap rowOf(const QVariantList &rows, const QString &id)
{
    for (const QVariant &row : rows)
        if (row.toMap().value(QStringLiteral("id")).toString() == id)
            return row.toMap();
    return {};
}

} // namespace

TEST(WorkCode, PullRequestsToReviewJoinTheQueueAfterTheTrackersIssuesAndTheCardShowsTheFeed)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    rig.result = sampleFeed();
    (*rig.result)->mine[0].reviewerList = {{QStringLiteral("ana"), QStringLiteral("APPROVED")}, {QStringLiteral("bo"), std::nullopt}};
    Item tracker;
    tracker.id = QStringLiteral("linear:ENG-1");
    tracker.kind = ItemKind::Issue;
    tracker.title = QStringLiteral("Ship");
    tracker.score = 85;
    tracker.minutes = 45;
    tracker.url = QUrl(QStringLiteral("https://linear.app/t/ENG-1"));
    rig.issues << tracker;
    WorkPage page(rig.services());
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    page.setOnScreen(true);
    ASSERT_TRUE(test::waitUntil([&] { return page.code().value(QStringLiteral("state")) == QStringLiteral("feed"); }));
    ASSERT_TRUE(test::waitUntil([&] { return page.items().size() == 2; })) << [&] {
        QStringList ids;
        for (const Item &item : page.items())
            ids << item.id;
        return ids.join(u' ').toStdString() + " n=" + std::to_string(page.items().size()) + " reads=" + std::to_string(rig.reads) +
               " queue=" + std::to_string(page.queueRows().size());
    }();

    // The tracker's issue first (85), then the review of 3 days (72); both open their page.
    EXPECT_EQ(page.items()[0].id, QStringLiteral("linear:ENG-1"));
    EXPECT_EQ(page.items()[1].id, QStringLiteral("gh:o/r#7"));
    EXPECT_EQ(page.items()[1].score, 72);
    EXPECT_EQ(page.nextMove().value(QStringLiteral("action")), QStringLiteral("Open"));
    const QVariantMap review = page.queueRows().first().toMap();
    EXPECT_EQ(review.value(QStringLiteral("symbol")), QStringLiteral("arrow.triangle.pull"));
    EXPECT_EQ(review.value(QStringLiteral("action")), QStringLiteral("Open"));
    EXPECT_TRUE(page.act(QStringLiteral("gh:o/r#7")));
    EXPECT_EQ(rig.opened.last(), QUrl(QStringLiteral("https://github.com/o/r/pull/7")));

    const QVariantMap code = page.code();
    const QVariantMap counts = code.value(QStringLiteral("counts")).toMap();
    EXPECT_EQ(counts.value(QStringLiteral("review")).toInt(), 1);
    EXPECT_EQ(counts.value(QStringLiteral("mine")).toInt(), 3);
    EXPECT_EQ(counts.value(QStringLiteral("failing")).toInt(), 2);
    EXPECT_EQ(counts.value(QStringLiteral("issues")).toInt(), 1);
    EXPECT_EQ(code.value(QStringLiteral("account")), QStringLiteral("GitHub · ann"));
    const QVariantList mine = code.value(QStringLiteral("mine")).toList();
    EXPECT_TRUE(rowOf(mine, QStringLiteral("o/r#12")).value(QStringLiteral("canAskWhy")).toBool());
    EXPECT_FALSE(rowOf(mine, QStringLiteral("o/r#13")).value(QStringLiteral("canAskWhy")).toBool());
    // Without a link no buttons at all.
    EXPECT_FALSE(rowOf(mine, QStringLiteral("o/r#14")).value(QStringLiteral("canOpen")).toBool());
    EXPECT_FALSE(rowOf(mine, QStringLiteral("o/r#14")).value(QStringLiteral("canAskWhy")).toBool());
    EXPECT_FALSE(page.askWhyFailing(QStringLiteral("o/r#14")));
    const QVariantMap asked = rowOf(code.value(QStringLiteral("review")).toList(), QStringLiteral("o/r#7"));
    EXPECT_TRUE(asked.value(QStringLiteral("canAskReview")).toBool());
    EXPECT_FALSE(asked.value(QStringLiteral("canAskWhy")).toBool());
    EXPECT_FALSE(page.askWhyFailing(QStringLiteral("o/r#7")));

    // The view: the card with its columns and buttons; the title from GitHub stays plain text.
    QQuickItem *card = findItem(view.item, QStringLiteral("codeCard"));
    ASSERT_TRUE(card);
    ASSERT_TRUE(pickPart(view.item, QStringLiteral("code")));
    ASSERT_TRUE(test::waitUntil([&] { return card->isVisible() && findItem(card, QStringLiteral("askWhyButton")); }));
    QQuickItem *title = findItem(card, QStringLiteral("prTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("textFormat").toInt(), int(Qt::PlainText));
    QQuickItem *why = nullptr;
    std::function<void(QQuickItem *)> visibleWhy = [&](QQuickItem *at) {
        if (at->objectName() == QLatin1String("askWhyButton") && at->isVisible())
            why = at;
        for (QQuickItem *child : at->childItems())
            visibleWhy(child);
    };
    visibleWhy(card);
    ASSERT_TRUE(why);
    // A row's buttons are the small ones.
    EXPECT_EQ(why->property("controlSize").toInt(), int(ControlSize::Small));
    // Beside its check stations a failing pull request names the check that fails.
    QStringList pills;
    std::function<void(QQuickItem *)> visiblePills = [&](QQuickItem *at) {
        if (!at->isVisible())
            return;
        if (at->objectName() == QLatin1String("checksPill"))
            pills << at->property("text").toString();
        for (QQuickItem *child : at->childItems())
            visiblePills(child);
    };
    visiblePills(card);
    EXPECT_TRUE(pills.contains(QStringLiteral("test failing"))) << pills.join(u'|').toStdString();
    EXPECT_EQ(findItem(card, QStringLiteral("checkStation")) != nullptr, true);
    // A reviewer who approved wears a green check badge 10 across, over the face's bottom right
    // corner and 2 past it; one only asked to review wears none.
    QHash<QString, QQuickItem *> faces;
    std::function<void(QQuickItem *)> faceItems = [&](QQuickItem *at) {
        if (at->objectName() == QLatin1String("reviewerFace"))
            faces.insert(at->property("modelData").toMap().value(QStringLiteral("login")).toString(), at);
        for (QQuickItem *child : at->childItems())
            faceItems(child);
    };
    faceItems(card);
    ASSERT_TRUE(faces.contains(QStringLiteral("ana")) && faces.contains(QStringLiteral("bo")));
    QQuickItem *approved = findItem(faces.value(QStringLiteral("ana")), QStringLiteral("reviewBadge"));
    ASSERT_TRUE(approved);
    EXPECT_TRUE(approved->isVisible());
    EXPECT_EQ(approved->property("color").value<QColor>(), QColor(0x4a, 0xde, 0x80));
    EXPECT_EQ(approved->width(), 10);
    EXPECT_EQ(approved->x() + approved->width(), faces.value(QStringLiteral("ana"))->width() + 2);
    EXPECT_EQ(approved->y() + approved->height(), faces.value(QStringLiteral("ana"))->height() + 2);
    EXPECT_FALSE(findItem(faces.value(QStringLiteral("bo")), QStringLiteral("reviewBadge"))->isVisible());
    // The face's letter is drawn at 10.5, between whole pixels.
    QQuickItem *initial = findItem(faces.value(QStringLiteral("ana")), QStringLiteral("reviewerInitial"));
    ASSERT_TRUE(initial);
    auto *letter = initial->property("label").value<QQuickItem *>();
    ASSERT_TRUE(letter);
    EXPECT_DOUBLE_EQ(letter->property("font").value<QFont>().pixelSize() * letter->scale(), 10.5);
    // The counts are 44 across with their letters drawn together; the pull request an agent made
    // says so in pale violet; the three columns, rounded at 24, stand as tall as the tallest.
    QQuickItem *count = findItem(card, QStringLiteral("codeCount"));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->property("font").value<QFont>().pixelSize(), 44);
    EXPECT_NEAR(count->property("font").value<QFont>().letterSpacing(), -1.4, 0.02);
    QQuickItem *made = nullptr;
    std::function<void(QQuickItem *)> visibleMade = [&](QQuickItem *at) {
        if (at->objectName() == QLatin1String("aiPillText") && at->isVisible())
            made = at;
        for (QQuickItem *child : at->childItems())
            visibleMade(child);
    };
    visibleMade(card);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->property("color").value<QColor>(), QColor(0xc4, 0xb5, 0xfd));
    QList<QQuickItem *> columns;
    for (const char *name : {"reviewColumn", "mineColumn", "issuesColumn"})
        columns << findItem(card, QString::fromLatin1(name));
    ASSERT_FALSE(columns.contains(nullptr));
    ASSERT_DOUBLE_EQ(columns[0]->y(), columns[1]->y()); // side by side
    for (QQuickItem *column : columns) {
        EXPECT_EQ(column->property("radius").toDouble(), 24) << column->objectName().toStdString();
        EXPECT_EQ(column->height(), columns[1]->height()) << column->objectName().toStdString();
    }
    EXPECT_GT(columns[1]->height(), columns[2]->property("natural").toDouble());
    // The card's title is the work cards' own: 17 across, medium, white at 82 %.
    QQuickItem *codeTitle = findItem(card, QStringLiteral("codeTitle"));
    ASSERT_TRUE(codeTitle);
    EXPECT_EQ(codeTitle->property("font").value<QFont>().pixelSize(), 17);
    EXPECT_EQ(codeTitle->property("font").value<QFont>().weight(), QFont::Medium);
    EXPECT_NEAR(codeTitle->property("color").value<QColor>().alphaF(), 0.82, 0.01);
    // The column cards stand 16 below the header card, not inside it.
    QQuickItem *header = findItem(card, QStringLiteral("codeHeader"));
    ASSERT_TRUE(header);
    const QRectF headerBox = header->mapRectToScene(QRectF(0, 0, header->width(), header->height()));
    const QRectF columnBox = columns[0]->mapRectToScene(QRectF(0, 0, columns[0]->width(), columns[0]->height()));
    EXPECT_DOUBLE_EQ(columnBox.top(), headerBox.bottom() + 16);
    // A pill's words are 12.5 across, as the decision's beside them.
    QQuickItem *pill = findItem(card, QStringLiteral("checksPill"));
    ASSERT_TRUE(pill);
    EXPECT_DOUBLE_EQ(pill->property("size").toDouble(), 12.5);
    // A row's age stands on its facts line, below the title, also with neither diff nor decision.
    const std::function<void(QQuickItem *)> ages = [&](QQuickItem *at) {
        for (QQuickItem *child : at->childItems()) {
            if (child->objectName() == QLatin1String("reviewRow") || child->objectName() == QLatin1String("ownRow")) {
                QQuickItem *age = findItem(child, QStringLiteral("prAge"));
                QQuickItem *prTitle = findItem(child, QStringLiteral("prTitle"));
                ASSERT_TRUE(age && prTitle);
                EXPECT_GT(age->mapToItem(child, QPointF(0, 0)).y(), prTitle->mapToItem(child, QPointF(0, prTitle->height())).y())
                    << prTitle->property("text").toString().toStdString();
            }
            ages(child);
        }
    };
    ages(card);
    // An own pull request's branch runs into its base in blue.
    QQuickItem *branch = findItem(columns[1], QStringLiteral("prBranch"));
    ASSERT_TRUE(branch);
    EXPECT_TRUE(branch->isVisible());
    EXPECT_EQ(branch->property("tint").value<QColor>(), QColor(0x60, 0xa5, 0xfa));
    QMetaObject::invokeMethod(why, "clicked");
    ASSERT_EQ(rig.asked.size(), 1);
    EXPECT_EQ(rig.asked[0], QStringLiteral("Why are the checks failing on https://github.com/o/r/pull/12? Read the failing job's log and say what to fix."));
    EXPECT_TRUE(page.askReview(QStringLiteral("o/r#7")));
    EXPECT_EQ(rig.asked.last(), QStringLiteral("Review this pull request and tell me what matters: https://github.com/o/r/pull/7"));
    // The issue without a link opens nothing.
    EXPECT_FALSE(page.openCode(QStringLiteral("o/r#3")));
}

TEST(WorkCode, WithoutGhTheDebianCommandAndAFailureIsTriedAgainFiveMinutesLater)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    rig.result = std::unexpected(GitHubFeed::Problem{GitHubFeed::Problem::Kind::NoTool, {}});
    WorkPage page(rig.services());
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    page.setOnScreen(true);
    ASSERT_TRUE(test::waitUntil([&] { return page.code().value(QStringLiteral("state")) == QStringLiteral("setup"); }));
    EXPECT_EQ(page.code().value(QStringLiteral("command")), QStringLiteral("sudo apt install gh && gh auth login"));
    QQuickItem *card = findItem(view.item, QStringLiteral("codeCard"));
    ASSERT_TRUE(card);
    ASSERT_TRUE(pickPart(view.item, QStringLiteral("code")));
    QQuickItem *copy = findItem(card, QStringLiteral("copyCommandButton"));
    ASSERT_TRUE(copy);
    ASSERT_TRUE(test::waitUntil([&] { return copy->isVisible(); }));
    QMetaObject::invokeMethod(copy, "clicked");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("sudo apt install gh && gh auth login"));
    // Only as plain text: a paste into a terminal gets the command and nothing else.
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData());
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{QStringLiteral("text/plain")});

    // A failure with nothing said: the message, no command; not read again within 300 s.
    rig.result = std::unexpected(GitHubFeed::Problem{GitHubFeed::Problem::Kind::Failed, {}});
    rig.now = kNow.addSecs(400);
    page.reload();
    ASSERT_TRUE(test::waitUntil([&] { return rig.reads == 2 && page.code().value(QStringLiteral("command")).toString().isEmpty(); }));
    EXPECT_EQ(page.code().value(QStringLiteral("message")), QStringLiteral("GitHub didn't answer just now. It'll try again in a few minutes."));
    rig.now = kNow.addSecs(699);
    page.reload();
    QTest::qWait(50);
    EXPECT_EQ(rig.reads, 2);
    // Five minutes on it is read again, and a good answer replaces the card.
    rig.result = sampleFeed();
    rig.now = kNow.addSecs(700);
    page.reload();
    ASSERT_TRUE(test::waitUntil([&] { return page.code().value(QStringLiteral("state")) == QStringLiteral("feed"); }));
    EXPECT_EQ(rig.reads, 3);
    // gh that answers counts as signed in on this computer's card, where it leads the sources.
    const QVariantList sources = page.sourceRows();
    ASSERT_FALSE(sources.isEmpty());
    const QVariantMap gh = sources.first().toMap();
    EXPECT_EQ(gh.value(QStringLiteral("title")), QStringLiteral("GitHub CLI"));
    EXPECT_EQ(gh.value(QStringLiteral("detail")), QStringLiteral("Pull requests, checks and issues on the Code tab"));
    EXPECT_EQ(gh.value(QStringLiteral("status")), QStringLiteral("Signed in"));
}

TEST(WorkCode, AFailedReadKeepsTheFeedOnTheCardSayingWhenAndSigningOutReplacesIt)
{
    Rig rig;
    rig.result = sampleFeed();
    WorkPage::Services services = rig.services();
    services.timeText = [](const QDateTime &at) { return at.toUTC().toString(QStringLiteral("HH:mm")); };
    WorkPage page(std::move(services));
    page.setOnScreen(true);
    ASSERT_TRUE(test::waitUntil([&] { return page.code().value(QStringLiteral("state")) == QStringLiteral("feed"); }));
    EXPECT_TRUE(page.code().value(QStringLiteral("stale")).toString().isEmpty());

    // gh fails after a good answer: the feed stays, with when the refresh failed; not read again
    // within five minutes; its buttons still work.
    rig.result = std::unexpected(GitHubFeed::Problem{GitHubFeed::Problem::Kind::Failed, QStringLiteral("error connecting to api.github.com")});
    rig.now = kNow.addSecs(400);
    page.reload();
    ASSERT_TRUE(test::waitUntil([&] { return rig.reads == 2; }));
    ASSERT_TRUE(test::waitUntil([&] { return !page.code().value(QStringLiteral("stale")).toString().isEmpty(); }));
    EXPECT_EQ(page.code().value(QStringLiteral("state")), QStringLiteral("feed"));
    EXPECT_EQ(page.code().value(QStringLiteral("stale")), QStringLiteral("Couldn't refresh at 12:06; trying again in five minutes"));
    EXPECT_EQ(page.code().value(QStringLiteral("counts")).toMap().value(QStringLiteral("mine")).toInt(), 3);
    EXPECT_TRUE(page.openCode(QStringLiteral("o/r#12")));
    rig.now = kNow.addSecs(699);
    page.reload();
    QTest::qWait(50);
    EXPECT_EQ(rig.reads, 2);
    // A good answer clears the note.
    rig.result = sampleFeed();
    rig.now = kNow.addSecs(700);
    page.reload();
    ASSERT_TRUE(test::waitUntil([&] { return rig.reads == 3 && page.code().value(QStringLiteral("stale")).toString().isEmpty(); }));

    // Signed out since: the feed goes, and the card asks to sign in.
    rig.result = std::unexpected(GitHubFeed::Problem{GitHubFeed::Problem::Kind::SignedOut, {}});
    rig.now = kNow.addSecs(1100);
    page.reload();
    ASSERT_TRUE(test::waitUntil([&] { return page.code().value(QStringLiteral("state")) == QStringLiteral("setup"); }));
    EXPECT_EQ(page.code().value(QStringLiteral("command")), QStringLiteral("gh auth login"));
}

// A failed first read keeps the set-up card's title, and offers the sign-in when gh said why it
// failed (none when it said nothing); what gh said stays in the log, never on the card.
TEST(WorkCode, AFailedFirstReadKeepsTheSetUpCard)
{
    const std::pair<QString, QString> cases[] = {{QStringLiteral("HTTP 502: Bad Gateway"), QStringLiteral("gh auth login")},
                                                 {QString(), QString()}};
    for (const auto &[said, command] : cases) {
        Rig rig;
        rig.result = std::unexpected(GitHubFeed::Problem{GitHubFeed::Problem::Kind::Failed, said});
        WorkPage page(rig.services());
        page.setOnScreen(true);
        ASSERT_TRUE(test::waitUntil([&] { return page.code().value(QStringLiteral("state")) == QStringLiteral("setup"); }));
        const QVariantMap code = page.code();
        EXPECT_EQ(code.value(QStringLiteral("title")), QStringLiteral("See your pull requests here")) << said.toStdString();
        EXPECT_EQ(code.value(QStringLiteral("message")), QStringLiteral("GitHub didn't answer just now. It'll try again in a few minutes."));
        EXPECT_EQ(code.value(QStringLiteral("command")).toString(), command) << said.toStdString();
    }
}

// A change's five blocks: any addition one green at least, the rest red when there are
// deletions; nine check stations at most, a failure among the rest unnamed; four faces at most.
TEST(WorkCode, TheReviewPicturesCountTheirParts)
{
    const std::tuple<int, int, int, int> blocks[] = {
        {0, 0, 0, 0}, {10, 0, 5, 0}, {0, 7, 0, 5}, {3, 3, 3, 2}, {1, 999, 1, 4}, {1000, 1, 5, 0},
    };
    for (const auto &[added, removed, green, red] : blocks)
        EXPECT_EQ(GitHubFeed::diffBlocks(added, removed), std::pair(green, red)) << added << " " << removed;

    struct Case {
        int checks;
        int failedAt; // -1: none
        QString failure;
        int reviewers;
    };
    const Case cases[] = {{12, 10, QString(), 6}, {12, 4, QStringLiteral("check 4"), 2}, {3, -1, QString(), 0}};
    for (const Case &c : cases) {
        Rig rig;
        GitHubFeed::Feed feed;
        feed.mine << pr(12, QStringLiteral("Fix login"), GitHubFeed::Checks::Kind::Running);
        for (int i = 0; i < c.checks; ++i)
            feed.mine[0].checkList << GitHubFeed::Check{QStringLiteral("check %1").arg(i),
                                                        i == c.failedAt ? GitHubFeed::Check::State::Failed : GitHubFeed::Check::State::Passed};
        for (int i = 0; i < c.reviewers; ++i)
            feed.mine[0].reviewerList << GitHubFeed::Reviewer{QStringLiteral("rev%1").arg(i), std::nullopt};
        rig.result = feed;
        WorkPage page(rig.services());
        page.setOnScreen(true);
        ASSERT_TRUE(test::waitUntil([&] { return page.code().value(QStringLiteral("state")) == QStringLiteral("feed"); }));
        const QVariantMap row = page.code().value(QStringLiteral("mine")).toList().value(0).toMap();
        EXPECT_EQ(row.value(QStringLiteral("checks")).toList().size(), std::min(c.checks, 9));
        EXPECT_EQ(row.value(QStringLiteral("failure")).toString(), c.failure);
        EXPECT_EQ(row.value(QStringLiteral("reviewers")).toList().size(), std::min(c.reviewers, 4));
        page.setOnScreen(false);
    }
}
