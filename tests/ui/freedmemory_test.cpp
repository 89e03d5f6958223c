// A closed window's code pages go back: the executable's and the libraries' code the process
// mapped in leaves its resident memory, and the code runs on; a file the program mapped itself,
// which it may unmap at any time, is left alone; windows closing together give back once, after
// the last of them, on a thread of their own.
#include "ui/freedmemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <sys/mman.h>

#include <mutex>

#include <gtest/gtest.h>

namespace mivel {
namespace {

// The resident kilobytes of this program's read-and-execute mappings.
qint64 residentProgramCodeKb()
{
    const QByteArray program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toLocal8Bit();
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    qint64 total = 0;
    bool code = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields[0].contains('-') && !fields[0].endsWith(':'))
            code = fields[1] == "r-xp" && fields[5] == program;
        else if (code && line.startsWith("Rss:"))
            total += fields.value(1).toLongLong();
    }
    return total;
}

// The resident kilobytes of the mappings whose path contains `part`.
qint64 residentKbOf(const QByteArray &part)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    qint64 total = 0;
    bool counted = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':'))
            counted = fields.size() >= 6 && fields[5].contains(part);
        else if (counted && line.startsWith("Rss:"))
            total += fields.value(1).toLongLong();
    }
    return total;
}

// Runs this thread's events for `ms`.
void runEvents(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

int fibonacci(int n)
{
    return n < 2 ? n : fibonacci(n - 1) + fibonacci(n - 2);
}

TEST(FreedMemory, TheProgramsCodePagesGoBackAndItsCodeStillRuns)
{
    const qint64 before = residentProgramCodeKb();
    ASSERT_GT(before, 256) << "the test program has run some of its code";
    EXPECT_GT(releaseProgramCode(), std::size_t(before) * 1024);
    const qint64 after = residentProgramCodeKb();
    EXPECT_LT(after, before - 128) << before << " KB before, " << after << " KB after";
    EXPECT_EQ(fibonacci(20), 6765);
    EXPECT_GE(residentProgramCodeKb(), after) << "what runs is mapped in again";
}

// A file of the program's own mapped read-only: another thread may unmap it and map something
// else there at any moment, where emptying the pages would empty that instead. Its pages stay;
// the libraries' go.
TEST(FreedMemory, OnlyTheLoadedObjectsCodeGoesBackNeverAFileTheProgramMapped)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("mapped-by-the-program.bin")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray page(4096, 'm');
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(file.write(page), page.size());
    ASSERT_TRUE(file.flush());
    const std::size_t size = 256 * 4096;
    void *mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, int(file.handle()), 0);
    ASSERT_NE(mapped, MAP_FAILED);
    const auto *bytes = static_cast<const volatile char *>(mapped);
    int sum = 0;
    for (std::size_t at = 0; at < size; at += 4096)
        sum += bytes[at];
    ASSERT_EQ(sum, 256 * 'm');
    const QByteArray name = QFileInfo(file.fileName()).fileName().toLocal8Bit();
    const qint64 mappedKb = residentKbOf(name);
    ASSERT_GE(mappedKb, 1000);
    const qint64 core = residentKbOf("libQt6Core");
    ASSERT_GT(core, 512) << "the test has run some of Qt";

    EXPECT_GT(releaseLibraryPages(), std::size_t(core) * 1024);
    EXPECT_EQ(residentKbOf(name), mappedKb) << "the program's own mapping was emptied";
    EXPECT_LT(residentKbOf("libQt6Core"), core - 256);
    munmap(mapped, size);
}

TEST(FreedMemory, WindowsClosingTogetherGiveBackOnceAfterTheLastOffTheMainThread)
{
    ASSERT_TRUE(QCoreApplication::instance());
    struct Release {
        std::thread::id thread;
        std::size_t bytes = 0;
        qint64 qtCoreKb = 0; // Qt's core library resident just after
    };
    std::mutex lock;
    QList<Release> releases;
    setFreedMemoryObserver([&](std::thread::id thread, std::size_t bytes) {
        const qint64 core = residentKbOf("libQt6Core");
        std::lock_guard locker(lock);
        releases.append({thread, bytes, core});
    });
    const auto count = [&] {
        std::lock_guard locker(lock);
        return releases.size();
    };
    const qint64 before = residentKbOf("libQt6Core");
    ASSERT_GT(before, 512) << "the test has run some of Qt";

    // A window closes, then another before the first one's time is up: nothing is given back
    // until the last one has had its time.
    const int step = int(kFreedMemorySettle.count()) * 3 / 5;
    giveBackFreedMemory();
    runEvents(step);
    EXPECT_EQ(count(), 0);
    giveBackFreedMemory();
    runEvents(step);
    EXPECT_EQ(count(), 0) << "given back before the last window's time was up";
    QElapsedTimer waited;
    waited.start();
    while (count() == 0 && waited.elapsed() < 5000)
        runEvents(10);
    runEvents(step * 2);
    setFreedMemoryObserver({});

    ASSERT_EQ(count(), 1) << "once for the windows that closed together";
    const Release release = releases.first();
    EXPECT_NE(release.thread, std::this_thread::get_id()) << "given back on the main thread";
    EXPECT_GT(release.bytes, std::size_t(before) * 1024);
    EXPECT_LT(release.qtCoreKb, before - 256) << before << " KB before, " << release.qtCoreKb << " KB after";
    // What runs maps its pages in again.
    EXPECT_EQ(QString::number(fibonacci(20)), QStringLiteral("6765"));
    EXPECT_GT(residentKbOf("libQt6Core"), 0);
}

} // namespace
} // namespace mivel
