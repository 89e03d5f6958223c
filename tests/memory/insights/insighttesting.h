#pragma once

// A screen memory on a fresh file, a fixed clock in Rome with US English, and the helpers the
// insight tools' tests share.

#include "agent/tooltestsupport.h"
#include "agent/tools/toolregistry.h"
#include "app/skeletondate.h"
#include "memory/insights/insightformat.h"
#include "memory/memorystore.h"
#include "memory/memorytesting.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace mivel::test {

inline QTimeZone rome()
{
    return QTimeZone("Europe/Rome");
}

// A wall-clock time in Rome: local("2025-06-18T10:00").
inline QDateTime local(const char *iso, const QTimeZone &zone = rome())
{
    const QDateTime wall = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
    return QDateTime(wall.date(), wall.time(), zone);
}

inline LocalClock fixedClock(const QDateTime &now, const QLocale &locale = QLocale(QLocale::English, QLocale::UnitedStates),
                             const QTimeZone &zone = rome())
{
    LocalClock clock;
    clock.now = [now] { return now; };
    clock.zone = zone;
    clock.locale = locale;
    // The locale's own hours, whatever the clock format of the desktop running the tests.
    clock.hours = HourCycle::Locale;
    return clock;
}

// A time as the fixed clock writes it: the locale's hours and minutes (clockText).
inline QString clockTime(QTime time, const QLocale &locale = QLocale(QLocale::English, QLocale::UnitedStates))
{
    return clockText(time, locale, HourCycle::Locale);
}

// A wall time as the fixed clock writes a moment: the locale's short date and clockTime.
inline QString shortDateTime(const QDateTime &wall,
                             const QLocale &locale = QLocale(QLocale::English, QLocale::UnitedStates))
{
    return locale.toString(wall.date(), QLocale::ShortFormat) + QLatin1Char(' ') + clockTime(wall.time(), locale);
}

inline QJsonObject replyObject(const ToolReply &reply)
{
    return QJsonDocument::fromJson(reply.text.toUtf8()).object();
}

inline QStringList texts(const QJsonValue &array)
{
    QStringList list;
    for (const QJsonValue &v : array.toArray())
        list << v.toString();
    return list;
}

// The card a tool showed as a list card (null when it showed another kind or none).
inline const Card::ListCard *listCard(const FakeToolContext &context, qsizetype index = 0)
{
    if (index >= context.shown.size())
        return nullptr;
    return context.shown[index].as<Card::ListCard>();
}

class InsightTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store = std::make_unique<MemoryStore>(folder.file(QStringLiteral("memory.sqlite")));
        const MemoryResult<void> opened = wait(store->opened());
        ASSERT_TRUE(opened.has_value());
    }

    qint64 addSession(const QString &app, const QDateTime &start, const QDateTime &end,
                      std::optional<QString> document = std::nullopt, std::optional<QString> url = std::nullopt,
                      std::optional<QString> title = std::nullopt, QString bundle = {})
    {
        MemorySession session{0, app, bundle.isEmpty() ? QStringLiteral("org.example.") + app.toLower() : bundle,
                              title, document, url, start, end};
        const MemoryResult<qint64> id = wait(store->insertSession(session));
        EXPECT_TRUE(id.has_value());
        return id.value_or(0);
    }

    // Runs a tool through a registry, as the chat does: confirmation, run, error replies.
    ToolReply call(const ToolPtr &tool, const QJsonObject &arguments)
    {
        ToolRegistry registry({tool}, ToolRegistry::Connection::Local);
        return await(registry.run(tool->name(), arguments, context));
    }

    TempFolder folder;
    std::unique_ptr<MemoryStore> store;
    std::shared_ptr<FakeToolContext> context = std::make_shared<FakeToolContext>();
};

} // namespace mivel::test
