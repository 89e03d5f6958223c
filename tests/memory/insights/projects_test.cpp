// The projects tool: the span, the name filter, the card and what the model reads.
#include "memory/insights/projects.h"

#include "insighttesting.h"

#include <QDir>

namespace mivel::test {
namespace {

class ProjectsTest : public InsightTest
{
protected:
    ProjectKey keys;
    QDateTime now = local("2025-06-18T10:00");

    QJsonObject projects(const QJsonObject &arguments)
    {
        auto tool = std::make_shared<Projects>(*store, fixedClock(now), keys);
        return replyObject(call(tool, arguments));
    }

    QString repository(const QString &name)
    {
        const QString path = QDir::homePath() + QStringLiteral("/Projects/") + name;
        QDir().mkpath(path + QStringLiteral("/.git"));
        return path;
    }
};

TEST(ProjectsDays, AreCutAndHeldWithinOneToNinety)
{
    const struct {
        QJsonValue value;
        int days;
    } cases[] = {
        {QJsonValue(QJsonValue::Undefined), 7}, {0, 1}, {-3, 1}, {0.5, 1}, {2.9, 2}, {365, 90},
        {QStringLiteral("14"), 14}, {1e300, 90}, {-1e300, 1}, {QStringLiteral("1e999"), 7},
        {QStringLiteral("nan"), 7}, {QStringLiteral("ten"), 7},
    };
    for (const auto &c : cases) {
        QJsonObject arguments;
        if (!c.value.isUndefined())
            arguments.insert(QStringLiteral("days"), c.value);
        EXPECT_EQ(Projects::days(arguments), c.days) << QJsonDocument(arguments).toJson().toStdString();
    }
}

TEST_F(ProjectsTest, ListsProjectsWithTheirFilesAppsAndSessions)
{
    const QString atlas = repository(QStringLiteral("projects-atlas"));
    const qint64 first = addSession(QStringLiteral("Code"), local("2025-06-17T08:00"), local("2025-06-17T09:00"),
                                    atlas + QStringLiteral("/src/main.c"), std::nullopt, std::nullopt, QStringLiteral("code"));
    const qint64 second = addSession(QStringLiteral("Terminal"), local("2025-06-17T09:00"), local("2025-06-17T09:20"),
                                     atlas + QStringLiteral("/README.md"));
    addSession(QStringLiteral("Firefox"), local("2025-06-18T09:00"), local("2025-06-18T09:05"), std::nullopt,
               QStringLiteral("https://www.atlas.dev/docs"));
    // Before the span: left out.
    addSession(QStringLiteral("Code"), local("2025-06-01T08:00"), local("2025-06-01T09:00"),
               repository(QStringLiteral("projects-old")) + QStringLiteral("/a.c"));

    const QJsonObject answer = projects({});
    const QJsonArray list = answer.value(QStringLiteral("projects")).toArray();
    ASSERT_EQ(list.size(), 2);
    const QJsonObject entry = list[0].toObject();
    EXPECT_EQ(entry.keys(), (QStringList{QStringLiteral("apps"), QStringLiteral("last_seen"), QStringLiteral("name"),
                                         QStringLiteral("session_ids"), QStringLiteral("sites"), QStringLiteral("time"),
                                         QStringLiteral("top_files")}));
    EXPECT_EQ(entry.value(QStringLiteral("name")).toString(), QStringLiteral("projects-atlas"));
    EXPECT_EQ(entry.value(QStringLiteral("time")).toString(), QStringLiteral("1h 20m"));
    EXPECT_EQ(texts(entry.value(QStringLiteral("apps"))),
              (QStringList{QStringLiteral("Code 1h"), QStringLiteral("Terminal 20m")}));
    EXPECT_EQ(texts(entry.value(QStringLiteral("top_files"))),
              (QStringList{atlas + QStringLiteral("/src/main.c"), atlas + QStringLiteral("/README.md")}));
    EXPECT_EQ(entry.value(QStringLiteral("session_ids")).toArray(), (QJsonArray{first, second}));
    EXPECT_EQ(entry.value(QStringLiteral("last_seen")).toString(),
              shortDateTime(local("2025-06-17T09:20")));
    EXPECT_EQ(list[1].toObject().value(QStringLiteral("sites")).toArray(),
              QJsonArray{QStringLiteral("https://www.atlas.dev/docs")});

    const Card::ListCard *card = listCard(*context);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->title, QStringLiteral("Projects"));
    EXPECT_EQ(card->subtitle, QStringLiteral("last 7 days"));
    ASSERT_EQ(card->rows.size(), 2);
    EXPECT_EQ(card->rows[0].subtitle, QStringLiteral("main.c · README.md · Code · Terminal"));
    EXPECT_EQ(card->rows[0].open, atlas + QStringLiteral("/src"));
    EXPECT_EQ(card->rows[1].title, QStringLiteral("🌐 atlas.dev"));
    EXPECT_EQ(card->rows[1].icon,
              (Card::ListCard::Icon{Card::ListCard::Icon::Symbol{QStringLiteral("globe"), QStringLiteral("#0EA5E9")}}));
    EXPECT_EQ(card->rows[1].open, std::nullopt);
}

TEST_F(ProjectsTest, ANameKeepsTheProjectsThatContainIt)
{
    addSession(QStringLiteral("Code"), local("2025-06-18T08:00"), local("2025-06-18T09:00"),
               repository(QStringLiteral("filter-atlas")) + QStringLiteral("/a.c"));
    addSession(QStringLiteral("Firefox"), local("2025-06-18T09:00"), local("2025-06-18T09:05"), std::nullopt,
               QStringLiteral("https://filter-atlas.example/"));
    addSession(QStringLiteral("Code"), local("2025-06-18T07:00"), local("2025-06-18T08:00"),
               repository(QStringLiteral("filter-other")) + QStringLiteral("/a.c"));
    const QJsonArray kept = projects({{QStringLiteral("name"), QStringLiteral("ATL")}}).value(QStringLiteral("projects")).toArray();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("filter-atlas"));
    EXPECT_EQ(kept[1].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("🌐 filter-atlas.example"));

    const QJsonObject none = projects({{QStringLiteral("name"), QStringLiteral("zebra")}, {QStringLiteral("days"), 1}});
    EXPECT_EQ(none, (QJsonObject{{QStringLiteral("projects"), QJsonArray()}}));
    EXPECT_EQ(listCard(*context, 1)->title, QStringLiteral("No projects found yet"));
    EXPECT_EQ(listCard(*context, 1)->subtitle, QStringLiteral("last 1 day"));
}

TEST_F(ProjectsTest, ManyProjectsAndSessionsAreCut)
{
    for (int i = 0; i < 25; ++i)
        addSession(QStringLiteral("Firefox"), local("2025-06-18T08:00").addSecs(i * 120),
                   local("2025-06-18T08:00").addSecs(i * 120 + 61 + i), std::nullopt,
                   QStringLiteral("https://site%1.example/").arg(i));
    QList<qint64> ids;
    for (int i = 0; i < 45; ++i)
        ids << addSession(QStringLiteral("Firefox"), local("2025-06-17T08:00").addSecs(i * 60),
                          local("2025-06-17T08:00").addSecs(i * 60 + 50), std::nullopt,
                          QStringLiteral("https://busy.example/%1").arg(i));
    const QJsonArray list = projects({}).value(QStringLiteral("projects")).toArray();
    EXPECT_EQ(list.size(), 20);
    EXPECT_EQ(listCard(*context)->rows.size(), 15);
    const QJsonObject busy = list[0].toObject();
    EXPECT_EQ(busy.value(QStringLiteral("name")).toString(), QStringLiteral("🌐 busy.example"));
    QJsonArray last30;
    for (qsizetype i = 15; i < ids.size(); ++i)
        last30.append(ids[i]);
    EXPECT_EQ(busy.value(QStringLiteral("session_ids")).toArray(), last30);
    EXPECT_EQ(busy.value(QStringLiteral("sites")).toArray().size(), 8);
}

} // namespace
} // namespace mivel::test
