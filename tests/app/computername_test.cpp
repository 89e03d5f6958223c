// The computer's own name from /etc/machine-info as hostnamed writes it.
#include "app/computername.h"

#include <QSysInfo>
#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace mivel;

TEST(ComputerName, PrettyHostNameOfMachineInfo)
{
    const struct {
        const char *name;
        QByteArray info;
        QString pretty;
    } cases[] = {
        {"quoted", "PRETTY_HOSTNAME=\"Ana's laptop\"\nCHASSIS=laptop\n", QStringLiteral("Ana's laptop")},
        {"single quotes", "CHASSIS=desktop\nPRETTY_HOSTNAME='Studio'\n", QStringLiteral("Studio")},
        {"bare", "PRETTY_HOSTNAME=Studio", QStringLiteral("Studio")},
        {"none", "CHASSIS=laptop\nDEPLOYMENT=production\n", QString()},
        {"empty", "PRETTY_HOSTNAME=\"\"\n", QString()},
        {"an empty one, then one", "PRETTY_HOSTNAME=\nPRETTY_HOSTNAME=\"Den\"\n", QStringLiteral("Den")},
        {"commented out", "# PRETTY_HOSTNAME=\"Old\"\n", QString()},
        {"control characters", "PRETTY_HOSTNAME=\"Den\x1b[31m\tPC\"\n", QStringLiteral("Den[31mPC")},
        {"long", "PRETTY_HOSTNAME=" + QByteArray(100, 'x'), QString(64, QLatin1Char('x'))},
        {"not text", QByteArray("PRETTY_HOSTNAME=\xff\xfe", 18), QStringLiteral("\uFFFD\uFFFD")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(prettyHostNameOf(c.info), c.pretty) << c.name;
}

TEST(ComputerName, ThePrettyNameElseTheHostName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("machine-info"));
    EXPECT_EQ(computerName(path), QSysInfo::machineHostName()); // no file
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PRETTY_HOSTNAME=\"Studio\"\n");
    file.close();
    EXPECT_EQ(computerName(path), QStringLiteral("Studio"));
}
