// The main of every GoogleTest executable: isolates the process from the user's files, then
// runs the tests inside a QApplication on the offscreen platform.
#include "support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace mivel::test {
void setProcessRoot(const QString &root);
}

int main(int argc, char **argv)
{
    // Before Qt reads any of these: a private root for HOME and the XDG folders.
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/mivel-test-XXXXXX"));
    if (!root.isValid())
        return 1;
    const QByteArray r = root.path().toLocal8Bit();
    for (const char *sub : {"/home", "/data", "/config", "/cache", "/runtime", "/tmp"})
        QDir().mkpath(root.path() + QLatin1String(sub));
    QFile::setPermissions(root.path() + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("HOME", (r + "/home").constData(), 1);
    setenv("XDG_DATA_HOME", (r + "/data").constData(), 1);
    setenv("XDG_CONFIG_HOME", (r + "/config").constData(), 1);
    setenv("XDG_CACHE_HOME", (r + "/cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (r + "/runtime").constData(), 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    mivel::test::setProcessRoot(root.path());

    ::testing::InitGoogleMock(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
