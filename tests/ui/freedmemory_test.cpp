// A closed window's code pages go back: the executable's code the process mapped in leaves its
// resident memory, and the code runs on.
#include "ui/freedmemory.h"

#include <QFile>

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

} // namespace
} // namespace mivel
