#include "app/settingsstore.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

using namespace mivel;

TEST(SettingsStore, ValuesKeepTheirTypesAcrossARestart)
{
    test::TempFolder tmp;
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
    {
        SettingsStore store(tmp.path(), QStringLiteral("d"));
        store.setValue(QStringLiteral("voice.enabled"), false);
        store.setValue(QStringLiteral("snap.enabled"), true);
        store.setValue(QStringLiteral("pro.briefHour"), 7);
        store.setValue(QStringLiteral("ratio"), 0.25);
        store.setValue(QStringLiteral("engine.selected"), QStringLiteral("ollama"));
        store.setValue(QStringLiteral("when"), when);
        store.setValue(QStringLiteral("list"), QVariantList{1, QStringLiteral("x")});
    }
    SettingsStore store(tmp.path(), QStringLiteral("d"));
    EXPECT_EQ(store.object(QStringLiteral("voice.enabled"))->typeId(), QMetaType::Bool);
    EXPECT_FALSE(store.boolValue(QStringLiteral("voice.enabled")));
    EXPECT_FALSE(storedFlag(QStringLiteral("voice.enabled"), store)); // a switch written off stays off
    EXPECT_TRUE(storedFlag(QStringLiteral("never.written"), store));
    EXPECT_TRUE(store.boolValue(QStringLiteral("snap.enabled")));
    EXPECT_EQ(store.object(QStringLiteral("pro.briefHour"))->toInt(), 7);
    EXPECT_DOUBLE_EQ(store.doubleValue(QStringLiteral("ratio")), 0.25);
    EXPECT_EQ(store.stringValue(QStringLiteral("engine.selected")), QStringLiteral("ollama"));
    EXPECT_EQ(store.object(QStringLiteral("when"))->toDateTime(), when);
    EXPECT_EQ(store.object(QStringLiteral("list"))->toList().size(), 2);
    EXPECT_FALSE(store.object(QStringLiteral("absent")).has_value());
}

TEST(SettingsStore, ChangeSignalOnlyForRealChanges)
{
    test::TempFolder tmp;
    SettingsStore store(tmp.path(), QStringLiteral("d"));
    int changes = 0;
    QObject::connect(&store, &SettingsStore::changed, [&] { ++changes; });
    store.setValue(QStringLiteral("k"), 1);
    store.setValue(QStringLiteral("k"), 1);
    store.remove(QStringLiteral("k"));
    store.remove(QStringLiteral("k"));
    EXPECT_EQ(changes, 2);
}

TEST(SettingsStore, BrokenFileReadsAsEmptyWithoutCrashing)
{
    test::TempFolder tmp;
    tmp.write(QStringLiteral("d.json"), "{not json");
    SettingsStore store(tmp.path(), QStringLiteral("d"));
    EXPECT_FALSE(store.contains(QStringLiteral("x")));
}

TEST(MigrateSettings, CopiesMissingKeysOnceAndMarksIt)
{
    test::TempFolder tmp;
    SettingsStore store(tmp.path(), QStringLiteral("com.daliq.mivan.assistant"));
    store.setValue(QStringLiteral("kept"), QStringLiteral("current"));
    const QVariantMap old{{QStringLiteral("kept"), QStringLiteral("old")}, {QStringLiteral("new"), 3}};
    const QString bundle = QStringLiteral("com.daliq.mivan.assistant");

    EXPECT_EQ(migrateSettings(old, store, bundle), 1);
    EXPECT_EQ(store.stringValue(QStringLiteral("kept")), QStringLiteral("current"));
    EXPECT_EQ(store.object(QStringLiteral("new"))->toInt(), 3);
    EXPECT_EQ(store.stringValue(QStringLiteral("settings.migratedFrom")), QStringLiteral("com.mivan.assistant"));

    const QVariantMap changedOld{{QStringLiteral("later"), 1}};
    EXPECT_EQ(migrateSettings(changedOld, store, bundle), 0);
    EXPECT_FALSE(store.contains(QStringLiteral("later")));
}

TEST(MigrateSettings, NothingUnderTheOldIdentifierAndMarkerEvenWhenEmpty)
{
    test::TempFolder tmp;
    SettingsStore store(tmp.path(), QStringLiteral("b"));
    EXPECT_EQ(migrateSettings(QVariantMap{{QStringLiteral("a"), 1}}, store, QStringLiteral("com.mivan.assistant")), 0);
    EXPECT_FALSE(store.contains(QStringLiteral("settings.migratedFrom")));
    EXPECT_EQ(migrateSettings(QVariantMap{{QStringLiteral("a"), 1}}, store, std::nullopt), 0);

    EXPECT_EQ(migrateSettings(std::nullopt, store, QStringLiteral("b")), 0);
    EXPECT_TRUE(store.contains(QStringLiteral("settings.migratedFrom")));
}
