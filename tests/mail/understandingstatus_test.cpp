// The consent gate and status line of mail understanding, and the one-time clean-up of old
// mail files and settings.

#include "mail/understanding/oldmailfiles.h"
#include "mail/understanding/understandingstatus.h"

#include "app/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using namespace mivel;

namespace {

const QString kLimit = QStringLiteral("Your AI has hit its limit. Mivel tries again later.");

struct Settings {
    QTemporaryDir dir;
    SettingsStore store{dir.path(), QStringLiteral("t")};
};

} // namespace

TEST(UnderstandingSwitches, ConsentAndGate)
{
    struct Case {
        std::optional<QString> consent;
        std::optional<bool> paused;
        UnderstandingConsent expected;
        bool enabled;
    };
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, UnderstandingConsent::Unasked, false},
        {QStringLiteral("unasked"), std::nullopt, UnderstandingConsent::Unasked, false},
        {QStringLiteral("Yes"), std::nullopt, UnderstandingConsent::Unasked, false},
        {QStringLiteral("no"), std::nullopt, UnderstandingConsent::No, false},
        {QStringLiteral("yes"), std::nullopt, UnderstandingConsent::Yes, true},
        {QStringLiteral("yes"), false, UnderstandingConsent::Yes, true},
        {QStringLiteral("yes"), true, UnderstandingConsent::Yes, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.consent.value_or(QStringLiteral("(none)")).toStdString());
        Settings s;
        if (c.consent)
            s.store.setValue(QString::fromLatin1(kUnderstandingConsentKey), *c.consent);
        if (c.paused)
            s.store.setValue(QString::fromLatin1(kUnderstandingPausedKey), *c.paused);
        EXPECT_EQ(understandingConsent(s.store), c.expected);
        EXPECT_EQ(understandingEnabled(s.store), c.enabled);
    }
}

TEST(UnderstandingSwitches, StatusLine)
{
    struct Case {
        const char *name;
        QString consent;
        bool paused;
        int queued;
        std::optional<QString> problem;
        bool busy;
        QString storeProblem;
        std::optional<QString> line;
    };
    const QString yes = QStringLiteral("yes");
    const QString broken = QStringLiteral("Mivel can't use its list of mail to read (disk I/O error).");
    const std::vector<Case> cases{
        {"no consent, mail waiting", QString(), false, 5, std::nullopt, false, QString(), std::nullopt},
        {"paused, one waiting", yes, true, 1, kLimit, true, QString(), QStringLiteral("Reading is paused: 1 email waiting")},
        {"paused, none waiting", yes, true, 0, std::nullopt, false, QString(), QStringLiteral("Reading is paused")},
        {"problem, three waiting", yes, false, 3, kLimit, true, QString(),
         QStringLiteral("Waiting for your AI: 3 emails · ") + kLimit},
        {"problem, none waiting", yes, false, 0, kLimit, false, QString(), kLimit},
        {"mail busy", yes, false, 4, std::nullopt, true, QString(),
         QStringLiteral("Mail is busy. Mivel looks again in a few minutes.")},
        {"one waiting", yes, false, 1, std::nullopt, false, QString(), QStringLiteral("Reading 1 email")},
        {"two waiting", yes, false, 2, std::nullopt, false, QString(), QStringLiteral("Reading 2 emails")},
        {"nothing waiting", yes, false, 0, std::nullopt, false, QString(), std::nullopt},
        {"store broken", yes, false, 0, kLimit, false, broken, broken},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Settings s;
        s.store.setValue(QString::fromLatin1(kUnderstandingConsentKey), c.consent);
        s.store.setValue(QString::fromLatin1(kUnderstandingPausedKey), c.paused);
        UnderstandingStatus status;
        status.setQueued(c.queued);
        status.setProblem(c.problem);
        status.setMailBusy(c.busy);
        status.setStoreProblem(c.storeProblem);
        EXPECT_EQ(status.line(s.store), c.line);
    }
}

TEST(UnderstandingSwitches, StatusTellsOnlyOfChanges)
{
    UnderstandingStatus status;
    QSignalSpy queued(&status, &UnderstandingStatus::queuedChanged);
    QSignalSpy problem(&status, &UnderstandingStatus::problemChanged);
    status.setQueued(0);
    status.setQueued(3);
    status.setQueued(3);
    status.setProblem(std::nullopt);
    status.setProblem(kLimit);
    status.setProblem(kLimit);
    EXPECT_EQ(queued.count(), 1);
    EXPECT_EQ(problem.count(), 1);
}

TEST(OldMailFiles, RemovedOnceKeepingFilesStillInUse)
{
    QTemporaryDir data;
    Settings s;
    const QStringList kept{QStringLiteral("files-waiting.json"), QStringLiteral("mail-searches.json"),
                           QStringLiteral("understanding.sqlite")};
    auto touch = [&](const QString &name) {
        QFile f(QDir(data.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{}");
    };
    for (const QString &name : oldMailFileNames() + kept)
        touch(name);
    for (const QString &key : oldMailSettingsKeys())
        s.store.setValue(key, 1);
    s.store.setValue(QStringLiteral("understanding.consent"), QStringLiteral("yes"));

    removeOldMailFiles(s.store, data.path());
    EXPECT_TRUE(s.store.boolValue(QString::fromLatin1(kOldFilesGoneKey)));
    for (const QString &name : oldMailFileNames())
        EXPECT_FALSE(QFile::exists(QDir(data.path()).filePath(name))) << name.toStdString();
    for (const QString &name : kept)
        EXPECT_TRUE(QFile::exists(QDir(data.path()).filePath(name))) << name.toStdString();
    for (const QString &key : oldMailSettingsKeys())
        EXPECT_FALSE(s.store.contains(key)) << key.toStdString();
    EXPECT_EQ(s.store.stringValue(QStringLiteral("understanding.consent")), QStringLiteral("yes"));

    // Once done, old files appearing again stay.
    touch(oldMailFileNames().first());
    removeOldMailFiles(s.store, data.path());
    EXPECT_TRUE(QFile::exists(QDir(data.path()).filePath(oldMailFileNames().first())));

    // A fresh installation: nothing to remove, the guard is set all the same.
    QTemporaryDir empty;
    Settings fresh;
    removeOldMailFiles(fresh.store, empty.path());
    EXPECT_TRUE(fresh.store.boolValue(QString::fromLatin1(kOldFilesGoneKey)));
}
