#include "platform/desktopsound.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;

namespace {
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("OggS");
}
} // namespace

// The theme's file is found in the first data folder that has it, in the theme's own format
// first; names that would leave the theme's folder find nothing.
TEST(DesktopSound, TheThemesFileIsLookedUpThroughTheDataFolders)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString first = root.filePath(QStringLiteral("first"));
    const QString second = root.filePath(QStringLiteral("second"));
    const QString stereo = QStringLiteral("/sounds/freedesktop/stereo/");
    touch(second + stereo + QStringLiteral("trash-empty.oga"));
    touch(first + stereo + QStringLiteral("bell.wav"));
    touch(second + stereo + QStringLiteral("bell.oga"));
    touch(first + stereo + QStringLiteral("message.wav"));
    touch(first + stereo + QStringLiteral("message.oga"));
    touch(root.filePath(QStringLiteral("first/sounds/freedesktop/secret.oga")));
    QDir().mkpath(first + stereo + QStringLiteral("folder.oga"));

    const QStringList dirs{first, QString(), second};
    const struct {
        QString name;
        QString expected;
    } cases[] = {
        {QStringLiteral("trash-empty"), second + stereo + QStringLiteral("trash-empty.oga")},
        {QStringLiteral("bell"), first + stereo + QStringLiteral("bell.wav")},
        {QStringLiteral("message"), first + stereo + QStringLiteral("message.oga")},
        {QStringLiteral("missing"), QString()},
        {QStringLiteral("folder"), QString()},
        {QStringLiteral("../secret"), QString()},
        {QStringLiteral(".hidden"), QString()},
        {QString(), QString()},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(soundThemeFile(row.name, dirs), row.expected);
    }
    EXPECT_EQ(soundThemeFile(QStringLiteral("bell"), {}), QString());
}
