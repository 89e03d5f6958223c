// The insights section in a window over a HealthInsights with results applied: the learning card
// while nothing is known, the cards of the sure links with the ask button, the unsure ones behind
// the disclosure, an answer taking a card out, and nothing at all when the page above shows
// everything the section would.
#include "healthstore/healthinsights.h"
#include "insightviews/insightviews.h"

#include "support/finditem.h"
#include "support/wait.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <atomic>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::health;

namespace {

const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 0), QTimeZone("Europe/Berlin"));

LifeFinding finding(const char *id, Confidence tier, DayFeature outcome, std::optional<bool> good)
{
    LifeFinding f;
    f.id = QString::fromLatin1(id);
    f.title = QStringLiteral("<b>Title</b> ") + f.id;
    f.basis = QStringLiteral("Basis ") + f.id;
    f.advice = QStringLiteral("Advice ") + f.id;
    f.symbol = QStringLiteral("moon.fill");
    f.tier = tier;
    f.outcome = outcome;
    f.good = good;
    f.withMean = 7.25;
    f.withoutMean = 8;
    f.withCount = 12;
    f.withoutCount = 40;
    return f;
}

struct Section {
    QStringList asked;
    QList<std::pair<QString, QString>> kept;
    std::atomic<int> reads{0}; // the day table built by a refresh
    HealthInsights insights{services()};
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> item;

    HealthInsights::Services services()
    {
        HealthInsights::Services s;
        s.clock = [] { return kNow; };
        s.answer = [this](const QString &id, const QString &reason) { kept.append({id, reason}); };
        s.ask = [this](const QString &request) { asked << request; };
        s.days = [this](const QDateTime &) {
            ++reads;
            return QList<LifeDay>{};
        };
        return s;
    }

    void show(bool topShown, bool shown = true)
    {
        insights::prepareInsightViews(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Insights/InsightsSection.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        item.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("insights"), QVariant::fromValue<QObject *>(&insights)},
             {QStringLiteral("topShown"), topShown},
             {QStringLiteral("shown"), shown}})));
        ASSERT_TRUE(item) << component.errorString().toStdString();
        window.resize(1000, 900);
        item->setParentItem(window.contentItem());
        item->setWidth(1000);
        window.show();
    }
    [[nodiscard]] QObject *find(const char *name) const { return test::findIn(item.get(), QString::fromLatin1(name)); }
    [[nodiscard]] bool shows(const char *name) const
    {
        auto *found = qobject_cast<QQuickItem *>(find(name));
        return found && found->isVisible();
    }
    [[nodiscard]] QList<QQuickItem *> all(const char *name) const
    {
        QList<QQuickItem *> found;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
            if (at->objectName() == QLatin1String(name) && at->isVisible())
                found << at;
            for (QQuickItem *child : at->childItems())
                walk(child);
        };
        walk(item.get());
        return found;
    }
};

InsightResults results(QList<LifeFinding> findings, int recordedDays)
{
    InsightResults r;
    r.findings = std::move(findings);
    for (int i = 0; i < recordedDays + 3; ++i) {
        LifeDay day;
        day.day = kNow.addDays(-i);
        if (i < recordedDays)
            day.values[i % 2 ? DayFeature::Sleep : DayFeature::Recovery] = 60;
        else
            day.values[DayFeature::Steps] = 9000; // counts for nothing
        r.days.append(day);
    }
    return r;
}

} // namespace

TEST(InsightsSection, WhileNothingIsKnownTheLearningCardCountsTheDays)
{
    Section s;
    s.insights.apply(results({}, 17), kNow);
    s.show(false);
    ASSERT_TRUE(s.item);
    ASSERT_TRUE(s.item->isVisible());
    EXPECT_TRUE(s.shows("learningCard"));
    EXPECT_EQ(s.find("learningCount")->property("text").toString(), QStringLiteral("17 of 40 days"));
    EXPECT_EQ(s.find("insightsTitle")->property("detail").toString(),
              QStringLiteral("From 17 days of yours \u00b7 stays on this computer"));
    EXPECT_FALSE(s.shows("askAboutFindings"));
    EXPECT_FALSE(s.shows("findingGrid"));
    EXPECT_FALSE(s.shows("monthButton")) << "no month review handed in";
}

TEST(InsightsSection, SureLinksAreCardsAndAnAnswerTakesOneOut)
{
    Section s;
    s.insights.apply(results({finding("late", Confidence::High, DayFeature::Sleep, false),
                              finding("walks", Confidence::High, DayFeature::Sleep, true),
                              finding("coffee", Confidence::Medium, DayFeature::Sleep, std::nullopt)},
                             50),
                     kNow);
    s.show(false);
    ASSERT_TRUE(s.item);
    EXPECT_FALSE(s.shows("learningCard"));
    ASSERT_TRUE(s.shows("findingGrid"));
    QList<QQuickItem *> cards = s.all("findingCard");
    ASSERT_EQ(cards.size(), 2);
    // Outside text stays plain; the advice shows only on the link that is bad for the user.
    QObject *title = test::findIn(cards[0], QStringLiteral("findingTitle"));
    EXPECT_EQ(title->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_TRUE(qobject_cast<QQuickItem *>(test::findIn(cards[0], QStringLiteral("advice")))->isVisible());
    EXPECT_FALSE(qobject_cast<QQuickItem *>(test::findIn(cards[1], QStringLiteral("advice")))->isVisible());
    // The evidence reads the outcome's values: 7 h 15 with, 8 h 00 without, and the days.
    QObject *with = test::findIn(cards[0], QStringLiteral("evidence_with"));
    EXPECT_EQ(test::findIn(with, QStringLiteral("mean"))->property("text").toString(), QStringLiteral("7 h 15"));
    EXPECT_EQ(test::findIn(with, QStringLiteral("count"))->property("text").toString(), QStringLiteral("12d"));
    // The unsure one waits behind the disclosure.
    EXPECT_FALSE(s.shows("maybeRow"));
    QMetaObject::invokeMethod(s.find("maybeToggle"), [&] { s.item->setProperty("showMaybe", true); });
    ASSERT_TRUE(test::waitUntil([&] { return s.shows("maybeRow"); }));
    // The unsure rows stand 8 points under their toggle.
    {
        auto *toggle = qobject_cast<QQuickItem *>(s.find("maybeToggle"));
        auto *row = qobject_cast<QQuickItem *>(s.find("maybeRow"));
        ASSERT_TRUE(test::waitUntil([&] {
            return std::abs(row->mapToScene(QPointF(0, 0)).y() - toggle->mapToScene(QPointF(0, toggle->height())).y() - 8) < 0.5;
        })) << row->mapToScene(QPointF(0, 0)).y() - toggle->mapToScene(QPointF(0, toggle->height())).y();
    }

    ASSERT_TRUE(QMetaObject::invokeMethod(cards[0], "ask"));
    ASSERT_EQ(s.asked.size(), 1);
    EXPECT_EQ(s.asked.first().count(u'\u2022'), 1) << "a card's own ask sends only its finding";
    ASSERT_TRUE(QMetaObject::invokeMethod(s.find("askAboutFindings"), "clicked"));
    ASSERT_EQ(s.asked.size(), 2);
    EXPECT_EQ(s.asked.last().count(u'\u2022'), 2);

    ASSERT_TRUE(QMetaObject::invokeMethod(cards[0], "dismiss", Q_ARG(QString, QStringLiteral("wrongPerson"))));
    ASSERT_TRUE(test::waitUntil([&] { return s.all("findingCard").size() == 1; }));
    EXPECT_EQ(s.kept, (QList<std::pair<QString, QString>>{{"late", "wrongPerson"}}));
    // "Sounds right" on the unsure row makes it a card.
    ASSERT_TRUE(QMetaObject::invokeMethod(s.find("soundsRight"), "clicked"));
    ASSERT_TRUE(test::waitUntil([&] { return s.all("findingCard").size() == 2; }));
    EXPECT_FALSE(s.shows("maybeRow"));
}

// The page above shows recovery: the links about recovery stay out, and with nothing else the
// section draws nothing at all.
TEST(InsightsSection, NothingIsDrawnWhenThePageShowsItAll)
{
    Section s;
    s.insights.apply(results({finding("late", Confidence::High, DayFeature::Recovery, false)}, 50), kNow);
    s.show(true);
    ASSERT_TRUE(s.item);
    EXPECT_FALSE(s.item->isVisible());
    EXPECT_EQ(s.item->implicitHeight(), 0);
    // Beside the page's view the same findings make a card.
    Section beside;
    beside.insights.apply(results({finding("late", Confidence::High, DayFeature::Recovery, false)}, 50), kNow);
    beside.show(false);
    ASSERT_TRUE(beside.item);
    EXPECT_TRUE(beside.item->isVisible());
    EXPECT_EQ(beside.all("findingCard").size(), 1);
}

// Coming into view the section asks for a refresh once the last one is three hours old: a result
// of two hours ago is kept, one of four hours ago is made again, and nothing runs while unseen.
TEST(InsightsSection, ComingIntoViewRefreshesWhatIsThreeHoursOld)
{
    for (const int hoursOld : {2, 4}) {
        Section s;
        s.insights.apply(results({}, 17), kNow.addSecs(-hoursOld * 3600));
        s.show(false, false);
        ASSERT_TRUE(s.item);
        QTest::qWait(50);
        EXPECT_EQ(s.reads.load(), 0) << "not in view yet";
        s.item->setProperty("shown", true);
        if (hoursOld > 3) {
            EXPECT_TRUE(test::waitUntil([&] { return s.reads.load() == 1; })) << hoursOld;
        } else {
            QTest::qWait(100);
            EXPECT_EQ(s.reads.load(), 0) << hoursOld;
        }
        s.insights.shutDown();
    }
}

// The section's cards arrive their own way: transparent, 18 points low and blurred with radius 4
// but at their full size until shown, then each 0.08 s after the one before it.
TEST(InsightsSection, TheCardsArriveBlurredAndStaggeredByEightHundredths)
{
    Section s;
    s.insights.apply(results({finding("late", Confidence::High, DayFeature::Sleep, false),
                              finding("walks", Confidence::High, DayFeature::Sleep, true)},
                             50),
                     kNow);
    s.show(false, false);
    ASSERT_TRUE(s.item);
    const QList<QQuickItem *> arriving = s.all("insightArrive");
    ASSERT_EQ(arriving.size(), 2); // the two finding cards
    for (QQuickItem *card : arriving) {
        EXPECT_EQ(card->opacity(), 0);
        EXPECT_EQ(card->property("lift").toDouble(), 18);
        EXPECT_EQ(card->property("blur").toDouble(), 4);
        EXPECT_EQ(card->property("grow").toDouble(), 1);
    }
    const int index = arriving.last()->property("index").toInt();
    EXPECT_EQ(arriving.last()->property("wait").toInt(), index * 80);
    s.item->setProperty("shown", true);
    EXPECT_TRUE(test::waitUntil([&] { return arriving.last()->opacity() == 1 && arriving.last()->property("blur").toDouble() == 0; }));
}

// The cards' texts between whole pixel sizes are drawn at them, not rounded up to the next.
TEST(InsightsSection, TheHalfSizesAreDrawnAtThem)
{
    Section s;
    InsightResults r = results({finding("late", Confidence::High, DayFeature::Sleep, false)}, 50);
    r.warning = EarlyWarningResult{{QStringLiteral("HRV low")}, QStringLiteral("Your body may be fighting something"), {}, 2};
    s.insights.apply(r, kNow);
    s.show(false);
    ASSERT_TRUE(s.item);
    const struct {
        const char *text;
        double size;
    } kSizes[] = {{"warningAdvice", 12.5}, {"count", 10.5}, {"talkItThrough", 11.5}};
    for (const auto &[text, size] : kSizes) {
        QObject *found = s.find(text);
        ASSERT_NE(found, nullptr) << text;
        EXPECT_DOUBLE_EQ(found->property("size").toDouble(), size) << text;
    }
}

// Four long signs on a narrow warning card: the chips stay on their one line inside the card's
// padding at every width, the long ones cut with "…" and whole in a tooltip, the short ones whole.
TEST(InsightsSection, TheWarningsChipsStayInsideTheCardAtEveryWidth)
{
    Section s;
    InsightResults r = results({}, 50);
    const QStringList signs{QStringLiteral("Heart rate variability well below your usual range"),
                            QStringLiteral("Resting heart rate up by nine beats a minute"),
                            QStringLiteral("Fever"),
                            QStringLiteral("Skin temperature half a degree above your baseline")};
    r.warning = EarlyWarningResult{signs, QStringLiteral("Your body may be fighting something"), {}, 3};
    s.insights.apply(r, kNow);
    s.show(false);
    ASSERT_TRUE(s.item);
    for (const int width : {1000, 700, 420, 300}) {
        SCOPED_TRACE(width);
        s.item->setWidth(width);
        auto *card = qobject_cast<QQuickItem *>(s.find("warningCard"));
        ASSERT_NE(card, nullptr);
        const QList<QQuickItem *> chips = s.all("chip");
        ASSERT_EQ(chips.size(), signs.size());
        ASSERT_TRUE(test::waitUntil([&] { return card->width() > 0 && card->width() <= width; }));
        auto *row = qobject_cast<QQuickItem *>(s.find("warningSigns"));
        ASSERT_NE(row, nullptr);
        // laid out again at the new width
        (void)test::waitUntil([&] { return row->mapToItem(card, QPointF(row->width(), 0)).x() <= card->width() - 20 + 0.5; },
                        std::chrono::milliseconds(500));
        qreal top = -1;
        for (qsizetype i = 0; i < chips.size(); ++i) {
            const QRectF box = chips[i]->mapRectToItem(card, QRectF(0, 0, chips[i]->width(), chips[i]->height()));
            EXPECT_GE(box.left(), 20 - 0.5) << i;
            EXPECT_LE(box.right(), card->width() - 20 + 0.5) << i << " ends at " << box.right() << " in " << card->width()
                                                               << "; the row " << row->width() << " of " << row->implicitWidth();
            EXPECT_GT(box.width(), 0) << i;
            if (top < 0)
                top = box.top();
            EXPECT_EQ(box.top(), top) << "one line, no wrap";
            auto *text = qobject_cast<QQuickItem *>(test::findIn(chips[i], QStringLiteral("chipText")));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->property("text").toString(), signs[i]);
            if (text->property("truncated").toBool()) {
                EXPECT_NE(test::findIn(text, QStringLiteral("cutTextTip")), nullptr) << i << ": a cut sign has its tooltip";
            }
        }
        auto *fever = qobject_cast<QQuickItem *>(test::findIn(chips[2], QStringLiteral("chipText")));
        if (width >= 420) {
            EXPECT_FALSE(fever->property("truncated").toBool()) << "a short sign keeps its width";
        }
        if (width <= 700) {
            EXPECT_TRUE(qobject_cast<QQuickItem *>(test::findIn(chips[0], QStringLiteral("chipText")))->property("truncated").toBool());
        }
    }
}
