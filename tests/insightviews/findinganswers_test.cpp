// The user's answers on a finding: "That's right" makes every copy sure, "Not right" takes every
// copy out, each kept through the answer hook and holding for a run that began before it; and
// the hand-off of findings to the AI, only of the findings asked about.
#include "healthstore/healthinsights.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::health;

namespace {

const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 0), QTimeZone("Europe/Berlin"));

LifeFinding finding(const char *id, Confidence tier)
{
    LifeFinding f;
    f.id = QString::fromLatin1(id);
    f.title = QStringLiteral("Title ") + f.id;
    f.basis = QStringLiteral("Basis ") + f.id;
    f.tier = tier;
    return f;
}

struct Answers {
    QList<std::pair<QString, QString>> kept;
    QStringList asked;
    HealthInsights::Services services()
    {
        HealthInsights::Services s;
        s.clock = [] { return kNow; };
        s.answer = [this](const QString &id, const QString &reason) { kept.append({id, reason}); };
        s.ask = [this](const QString &request) { asked << request; };
        return s;
    }
};

QStringList idsAndTiers(const QList<LifeFinding> &findings)
{
    QStringList out;
    for (const LifeFinding &f : findings)
        out << f.id + (f.tier == Confidence::High ? QStringLiteral(":high") : QStringLiteral(":medium"));
    return out;
}

InsightResults withFindings(QList<LifeFinding> findings)
{
    InsightResults results;
    results.findings = std::move(findings);
    return results;
}

} // namespace

TEST(FindingAnswers, ThatsRightMakesEveryCopySureAndKeepsTheAnswer)
{
    Answers answers;
    HealthInsights insights(answers.services());
    insights.apply(withFindings({finding("a", Confidence::Medium), finding("b", Confidence::Medium),
                                 finding("a", Confidence::Medium)}),
                   kNow);
    QSignalSpy changed(&insights, &HealthInsights::findingsChanged);
    insights.confirmFinding(QStringLiteral("a"));
    EXPECT_EQ(idsAndTiers(insights.findings()), (QStringList{"a:high", "b:medium", "a:high"}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(answers.kept, (QList<std::pair<QString, QString>>{{"a", ""}}));
    // Already sure: kept again, the list is the same and nobody hears of a change.
    insights.confirmFinding(QStringLiteral("a"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(answers.kept.size(), 2);
    EXPECT_EQ(insights.sureFindingsList().size(), 2);
    EXPECT_EQ(insights.maybeFindingsList().size(), 1);
}

TEST(FindingAnswers, NotRightTakesEveryCopyOutWithItsReason)
{
    const struct {
        const char *reason;
        bool taken;
    } cases[] = {{"notReal", true}, {"wrongPerson", true}, {"alreadyDone", true}, {"dontCare", true},
                 {"", false}, {"NotReal", false}, {"maybe", false}};
    for (const auto &c : cases) {
        Answers answers;
        HealthInsights insights(answers.services());
        insights.apply(withFindings({finding("a", Confidence::High), finding("b", Confidence::Medium),
                                     finding("a", Confidence::High)}),
                       kNow);
        insights.dismissFinding(QStringLiteral("a"), QString::fromLatin1(c.reason));
        const QStringList expected = c.taken ? QStringList{"b:medium"} : QStringList{"a:high", "b:medium", "a:high"};
        EXPECT_EQ(idsAndTiers(insights.findings()), expected) << c.reason;
        EXPECT_EQ(answers.kept.size(), c.taken ? 1 : 0) << c.reason;
        if (c.taken)
            EXPECT_EQ(answers.kept.first(), std::make_pair(QStringLiteral("a"), QString::fromLatin1(c.reason)));
    }
}

// A refresh that read the marks before the answer brings the finding back as it was: the
// answer holds over it.
TEST(FindingAnswers, AnswersHoldForARunThatBeganBeforeThem)
{
    Answers answers;
    HealthInsights insights(answers.services());
    const QList<LifeFinding> engine = {finding("a", Confidence::Medium), finding("b", Confidence::High),
                                       finding("c", Confidence::Medium)};
    insights.apply(withFindings(engine), kNow);
    insights.confirmFinding(QStringLiteral("a"));
    insights.dismissFinding(QStringLiteral("b"), QStringLiteral("dontCare"));
    insights.apply(withFindings(engine), kNow.addSecs(60));
    EXPECT_EQ(idsAndTiers(insights.findings()), (QStringList{"a:high", "c:medium"}));
}

TEST(FindingAnswers, AskingSendsOnlyTheFindingsAskedAbout)
{
    Answers answers;
    HealthInsights insights(answers.services());
    LifeFinding late = finding("late", Confidence::High);
    late.title = QStringLiteral("Late meals, lower recovery");
    late.basis = QStringLiteral("14 late days against 40 others");
    insights.apply(withFindings({finding("other", Confidence::High), late}), kNow);
    insights.askAbout({QStringLiteral("late")});
    ASSERT_EQ(answers.asked.size(), 1);
    EXPECT_EQ(answers.asked.first(),
              QStringLiteral("Mivel found these links in my own health and day data:\n"
                             "\u2022 Late meals, lower recovery (14 late days against 40 others)\n"
                             "What could explain them, and what's one small thing I could try this week? Be "
                             "practical, and say plainly that these are links in my data, not proof of cause."));
    insights.askAbout({QStringLiteral("gone")});
    EXPECT_EQ(answers.asked.size(), 1) << "nothing to ask about sends nothing";
    insights.askAbout({QStringLiteral("late"), QStringLiteral("other")});
    ASSERT_EQ(answers.asked.size(), 2);
    EXPECT_EQ(answers.asked.last().count(u'\u2022'), 2);
}
