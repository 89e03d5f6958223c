// The proactive settings over a real settings store: the defaults of a fresh installation,
// strict reading of stored values of the wrong type, and writing on every assignment.
#include "app/settingsstore.h"
#include "proactive/proactivesettings.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace mivel;

namespace {

TEST(ProactiveSettings, AFreshInstallationReadsTheDefaults)
{
    QTemporaryDir dir;
    SettingsStore store(dir.path(), QStringLiteral("test"));
    const ProactiveSettings s(store);
    EXPECT_TRUE(s.recap());
    EXPECT_EQ(s.recapHour(), 18);
    EXPECT_TRUE(s.meetingPrep());
    EXPECT_EQ(s.prepMinutes(), 5);
    EXPECT_TRUE(s.diskAlert());
    EXPECT_EQ(s.diskAlertGB(), 15);
    EXPECT_TRUE(s.habitSuggestions());
    EXPECT_EQ(s.brief(), "show");
    EXPECT_EQ(s.briefHour(), 7);
    EXPECT_FALSE(s.briefSpeak());
    EXPECT_EQ(s.briefCity(), "");
    EXPECT_EQ(s.evening(), "show");
    EXPECT_EQ(s.eveningHour(), 21);
    // Reading writes nothing.
    EXPECT_TRUE(store.dictionary().isEmpty());
}

TEST(ProactiveSettings, StoredValuesOfTheWrongTypeReadAsTheDefault)
{
    struct Case {
        const char *key;
        QVariant stored;
        std::function<QVariant(const ProactiveSettings &)> read;
        QVariant expected;
    };
    const auto recapHour = [](const ProactiveSettings &s) { return QVariant(s.recapHour()); };
    const auto recap = [](const ProactiveSettings &s) { return QVariant(s.recap()); };
    const auto brief = [](const ProactiveSettings &s) { return QVariant(s.brief()); };
    const auto city = [](const ProactiveSettings &s) { return QVariant(s.briefCity()); };
    const Case cases[] = {
        {"pro.recapHour", QStringLiteral("19"), recapHour, 18},
        {"pro.recapHour", 19, recapHour, 19},
        {"pro.recapHour", 30, recapHour, 30}, // not held to a range
        {"pro.recapHour", 1e300, recapHour, 18},
        {"pro.recapHour", QVariantList{19}, recapHour, 18},
        {"pro.recapHour", true, recapHour, 1},
        {"pro.recap", false, recap, false},
        {"pro.recap", 0, recap, false},
        {"pro.recap", QStringLiteral("false"), recap, true},
        {"pro.brief", 1, brief, QStringLiteral("1")},
        {"pro.brief", QStringLiteral("notify"), brief, QStringLiteral("notify")},
        {"pro.brief", QVariantMap{}, brief, QStringLiteral("show")},
        {"pro.briefCity", QStringLiteral(" Turin "), city, QStringLiteral(" Turin ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.toString().toStdString());
        QTemporaryDir dir;
        SettingsStore store(dir.path(), QStringLiteral("test"));
        store.setValue(QLatin1String(c.key), c.stored);
        // As after a restart: the values come back from the file.
        SettingsStore reread(dir.path(), QStringLiteral("test"));
        EXPECT_EQ(c.read(ProactiveSettings(reread)), c.expected);
    }
}

TEST(ProactiveSettings, EveryAssignmentWritesAtOnceUnderItsKey)
{
    QTemporaryDir dir;
    SettingsStore store(dir.path(), QStringLiteral("test"));
    ProactiveSettings s(store);
    QSignalSpy changed(&s, &ProactiveSettings::changed);
    s.setBriefHour(7); // the value it holds
    EXPECT_EQ(store.object(QStringLiteral("pro.briefHour")), std::optional<QVariant>(7));
    s.setHabitSuggestions(false);
    s.setEvening(QStringLiteral("off"));
    s.setDiskAlertGB(20);
    EXPECT_EQ(changed.count(), 4);
    // The habits are kept under "pro.habits", and the types stay.
    SettingsStore reread(dir.path(), QStringLiteral("test"));
    EXPECT_EQ(reread.object(QStringLiteral("pro.habits")).value_or(QVariant()).typeId(), QMetaType::Bool);
    EXPECT_FALSE(reread.object(QStringLiteral("pro.habits")).value_or(true).toBool());
    EXPECT_EQ(reread.object(QStringLiteral("pro.evening")).value_or(QVariant()).toString(), "off");
    const ProactiveSettings again(reread);
    EXPECT_FALSE(again.habitSuggestions());
    EXPECT_EQ(again.evening(), "off");
    EXPECT_EQ(again.diskAlertGB(), 20);
    EXPECT_TRUE(again.recap()); // independent of the evening
}

TEST(ProactiveSettings, ModeTextsReadAsTheChecksReadThem)
{
    EXPECT_EQ(ProactiveSettings::delivery(QStringLiteral("show")), ProactiveSettings::Delivery::Show);
    EXPECT_EQ(ProactiveSettings::delivery(QStringLiteral("off")), ProactiveSettings::Delivery::Off);
    for (const char *text : {"notify", "", "Show", "1"})
        EXPECT_EQ(ProactiveSettings::delivery(QLatin1String(text)), ProactiveSettings::Delivery::Notify) << text;
}

} // namespace
