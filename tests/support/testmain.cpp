// The main of every GoogleTest executable: isolates the process from the user's files, then
// runs the tests inside a QApplication on the offscreen platform.
#include "support/isolation.h"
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
    mivel::test::isolateFromUserFiles(root.path());
    mivel::test::setProcessRoot(root.path());

    ::testing::InitGoogleMock(&argc, argv);
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // What the last test left to delete later (network managers with their threads, windows)
    // goes while the application still runs, not in the middle of the exit.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
