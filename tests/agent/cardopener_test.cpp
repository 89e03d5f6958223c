// Which links a card may hand to the desktop at all (the kit's one rule, seen from the cards).
#include "agent/chat/cardopener.h"
#include "support/testenv.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

QString makeFile(const TempFolder &folder, const QString &name, bool executable)
{
    const QString path = folder.write(name, "#!/bin/sh\necho hi\n");
    if (executable)
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

} // namespace

TEST(LinkRefusal, OnlyWebMailAndPlainFiles)
{
    TempFolder folder;
    const QString plain = makeFile(folder, QStringLiteral("notes.txt"), false);
    const QString program = makeFile(folder, QStringLiteral("run.sh"), true);
    const QString launcher = makeFile(folder, QStringLiteral("evil.desktop"), false);
    const QString link = folder.file(QStringLiteral("innocent.pdf"));
    ASSERT_TRUE(QFile::link(program, link));

    struct Case { QUrl url; bool allowed; };
    const Case cases[] = {
        {QUrl(QStringLiteral("https://example.com/a?b=c")), true},
        {QUrl(QStringLiteral("http://example.com")), true},
        {QUrl(QStringLiteral("mailto:ann@example.com")), true},
        {QUrl::fromLocalFile(plain), true},
        {QUrl::fromLocalFile(folder.path()), true},
        {QUrl::fromLocalFile(program), false},
        {QUrl::fromLocalFile(launcher), false},
        {QUrl::fromLocalFile(link), false},
        {QUrl(QStringLiteral("ftp://example.com/x")), false},
        {QUrl(QStringLiteral("javascript:alert(1)")), false},
        {QUrl(QStringLiteral("ical://event/1")), false},
        {QUrl(QStringLiteral("smb://server/share")), false},
        {QUrl(QStringLiteral("https:///nohost")), false},
        {QUrl(QStringLiteral("mivan:health")), false},
        {QUrl::fromLocalFile(folder.file(QStringLiteral("gone.txt"))), false},
    };
    for (const Case &c : cases) {
        const std::optional<QString> refused = linkRefusal(c.url);
        EXPECT_EQ(!refused.has_value(), c.allowed) << c.url.toString().toStdString();
        if (refused) {
            EXPECT_FALSE(refused->isEmpty());
        }
    }
    EXPECT_TRUE(linkRefusal(QUrl(QStringLiteral("ftp://example.com/x")))->contains(QStringLiteral("“ftp:”")));
    EXPECT_TRUE(linkRefusal(QUrl::fromLocalFile(program))->startsWith(QStringLiteral("run.sh is a program")));
}
