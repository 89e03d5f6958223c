// The home address store: the text as typed round-trips through "home.json" (read back by jq), a
// file that isn't a text is set aside and kept, and many threads may read and write at once.
#include "life/homeaddress.h"

#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace mivel {
namespace {

// What jq makes of the file: its type and its text ("string\nVia Roma 1").
std::string jq(const QString &file)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("jq"), {QStringLiteral("-r"), QStringLiteral("type, ."), file});
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return "jq failed: " + process.readAllStandardError().toStdString();
    QByteArray out = process.readAllStandardOutput();
    if (out.endsWith('\n'))
        out.chop(1);
    return out.toStdString();
}

QStringList setAsideFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("home.unreadable-*.json")}, QDir::Files);
}

TEST(HomeAddress, StartsEmptyWithoutWritingAFile)
{
    test::TempFolder folder;
    HomeAddressStore store(folder.path());
    EXPECT_EQ(store.address(), QString());
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("home.json"))));
}

TEST(HomeAddress, KeepsTheTextAsTypedAcrossRestarts)
{
    test::TempFolder folder;
    const QString typed = QStringLiteral("  Via Roma 1, 10121 Torino — \"scala B\"\\2 ");
    {
        HomeAddressStore store(folder.path());
        ASSERT_TRUE(store.setAddress(typed).has_value());
        EXPECT_EQ(store.address(), typed);
    }
    const QString file = folder.file(QStringLiteral("home.json"));
    EXPECT_EQ(jq(file), "string\n" + typed.toStdString());
    EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFileDevice::Permissions());
    HomeAddressStore again(folder.path());
    EXPECT_EQ(again.address(), typed);
    ASSERT_TRUE(again.setAddress(QString()).has_value());
    EXPECT_EQ(HomeAddressStore(folder.path()).address(), QString());
}

// A damaged or foreign file is moved aside whole, never written over, and the address starts
// empty; the next address typed goes to a fresh "home.json".
TEST(HomeAddress, SetsADamagedFileAsideAndKeepsIt)
{
    const QList<QByteArray> damaged = {
        QByteArrayLiteral("\"Via Ro"),
        QByteArrayLiteral("{\"street\": \"Via Roma 1\"}"),
        QByteArrayLiteral("42"),
        QByteArrayLiteral("\xff\xfe\x00garbage"),
    };
    for (const QByteArray &bytes : damaged) {
        SCOPED_TRACE(bytes.toStdString());
        test::TempFolder folder;
        folder.write(QStringLiteral("home.json"), bytes);
        HomeAddressStore store(folder.path());
        EXPECT_EQ(store.address(), QString());
        const QStringList aside = setAsideFiles(folder.path());
        ASSERT_EQ(aside.size(), 1);
        QFile kept(QDir(folder.path()).filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);

        ASSERT_TRUE(store.setAddress(QStringLiteral("Rue de Rivoli 5, Paris")).has_value());
        EXPECT_EQ(jq(folder.file(QStringLiteral("home.json"))), "string\nRue de Rivoli 5, Paris");
        EXPECT_EQ(setAsideFiles(folder.path()).size(), 1);
    }
}

TEST(HomeAddress, ManyThreadsReadAndWriteOneStore)
{
    test::TempFolder folder;
    HomeAddressStore store(folder.path());
    constexpr int kThreads = 8;
    constexpr int kRounds = 40;
    std::vector<std::thread> threads;
    std::atomic<int> failures = 0;
    std::atomic<int> torn = 0;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                const QString address = QStringLiteral("Street %1 number %2").arg(t).arg(i);
                if (!store.setAddress(address))
                    ++failures;
                const QString read = store.address();
                if (!read.startsWith(QStringLiteral("Street ")))
                    ++torn;
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    // The file holds the last value written, the one the store has.
    const QString last = store.address();
    EXPECT_EQ(HomeAddressStore(folder.path()).address(), last);
    EXPECT_EQ(jq(folder.file(QStringLiteral("home.json"))), "string\n" + last.toStdString());
}

// The first use may come from several threads at once: they all get the one store.
TEST(HomeAddress, FirstUseFromManyThreadsMakesOneStore)
{
    test::TempFolder folder;
    folder.write(QStringLiteral("home.json"), QByteArrayLiteral("\"Kept Street 3\""));
    HomeAddressStore store(folder.path());
    std::vector<std::thread> threads;
    std::atomic<int> wrong = 0;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            if (store.address() != QStringLiteral("Kept Street 3"))
                ++wrong;
        });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_TRUE(setAsideFiles(folder.path()).isEmpty());
}

} // namespace
} // namespace mivel
