// The insight tool set: which tools a registry gets with and without the memory database.
#include "memory/insights/insighttools.h"
#include "memory/insights/projectkey.h"

#include "agent/tools/toolcatalogue.h"
#include "insighttesting.h"

namespace mivel::test {
namespace {

class NoPromises final : public PromiseSource
{
public:
    QCoro::Task<QList<PromiseFinding>> find(QDateTime, std::chrono::seconds) override { co_return QList<PromiseFinding>{}; }
    QString taskText(const QString &line, const QString &) const override { return line; }
    PromiseFinding::Area areaOf(const PromiseFinding &) const override { return PromiseFinding::Area::Work; }
};

class NoTrips final : public TripSource
{
public:
    QCoro::Task<QList<TripFinding>> upcoming(QDateTime, int, Freshness) override { co_return QList<TripFinding>{}; }
    bool readsBookingMail() const override { return false; }
};

QStringList names(const QList<ToolPtr> &tools)
{
    QStringList list;
    for (const ToolPtr &tool : tools)
        list << tool->name();
    return list;
}

class InsightToolsTest : public InsightTest
{
protected:
    InsightSources sources(MemoryStore *memory)
    {
        InsightSources s;
        s.memory = memory;
        s.promises = std::make_shared<NoPromises>();
        s.trips = std::make_shared<NoTrips>();
        s.projects = std::make_shared<ProjectKey>();
        return s;
    }
};

TEST_F(InsightToolsTest, WithMemoryAllSevenPassTheCatalogueInItsOrder)
{
    ToolCatalogue catalogue;
    addInsightTools(catalogue, sources(store.get()));
    const ToolRegistry registry = catalogue.build();
    const QStringList all = names(registry.base());
    EXPECT_EQ(all, (QStringList{QStringLiteral("clipboard"), QStringLiteral("file_history"), QStringLiteral("projects"),
                                QStringLiteral("person"), QStringLiteral("promises"), QStringLiteral("trips"),
                                QStringLiteral("time_report")}));
    for (const ToolPtr &tool : registry.base()) {
        EXPECT_EQ(tool->risk(), Risk::Safe) << tool->name().toStdString();
        EXPECT_EQ(tool->readOnly(), tool->name() != QStringLiteral("clipboard")) << tool->name().toStdString();
        EXPECT_EQ(tool->schema().value(QStringLiteral("type")).toString(), QStringLiteral("object"));
    }
}

TEST_F(InsightToolsTest, WithoutAFinderOrTripStoreThoseToolsAreNotOffered)
{
    InsightSources s = sources(store.get());
    s.promises.reset();
    s.trips.reset();
    EXPECT_EQ(names(insightTools(s)), (QStringList{QStringLiteral("clipboard"), QStringLiteral("file_history"),
                                                   QStringLiteral("projects"), QStringLiteral("person"),
                                                   QStringLiteral("time_report")}));
}

TEST_F(InsightToolsTest, WithoutMemoryOnlyTheClipboardIsOffered)
{
    const QList<ToolPtr> tools = insightTools(sources(nullptr));
    ASSERT_EQ(names(tools), QStringList{QStringLiteral("clipboard")});
    const ToolReply history = call(tools.first(), {{QStringLiteral("action"), QStringLiteral("history")}});
    EXPECT_TRUE(history.isError);
    EXPECT_EQ(history.text, QStringLiteral("Memory is off."));
}

TEST_F(InsightToolsTest, TheDescriptionsAreTheModelsWordForWord)
{
    const QList<ToolPtr> tools = insightTools(sources(store.get()));
    EXPECT_TRUE(tools[3]->description().contains(QStringLiteral("(\"I'll send…\")")));
    EXPECT_TRUE(tools[4]->description().startsWith(QStringLiteral("What the user said they'd do — \"I'll send it by Friday\" —")));
    EXPECT_EQ(tools[6]->description(), QStringLiteral("How the user's time went (today, yesterday, this week, last week, "
                                                      "this month), by app or by project. Shown as a card with totals."));
}

} // namespace
} // namespace mivel::test
