// The areas' plug-ins (shell/<area>area.{h,cpp}) know no other area: what one area takes of
// another comes through the root. The one exception are the mail readings' own types (the
// MailReadings interface and the mail headers it includes), through which every area that keeps
// something read from mail registers its own handlers.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

const QString kSources = QStringLiteral(MIVEL_SOURCE_DIR "/Mivan");
const QString kMailReadings = QStringLiteral("mail/understanding/mailreadings.h");

QStringList includesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    QStringList found;
    const QString text = QString::fromUtf8(file.readAll());
    for (auto it = include.globalMatch(text); it.hasNext();)
        found << it.next().captured(1);
    return found;
}

// The areas with a plug-in and a folder of their own: "mail" for shell/mailarea.cpp and Mivan/mail/.
QStringList areaFolders()
{
    QStringList areas;
    const QStringList plugIns = QDir(kSources + QStringLiteral("/shell")).entryList({QStringLiteral("*area.cpp")});
    for (const QString &plugIn : plugIns) {
        const QString area = plugIn.chopped(int(qstrlen("area.cpp")));
        if (QFileInfo(kSources + u'/' + area).isDir())
            areas << area;
    }
    return areas;
}

// The mail readings' own types: the interface and the mail headers it includes.
QSet<QString> mailReadingTypes()
{
    QSet<QString> types{kMailReadings};
    for (const QString &included : includesOf(kSources + u'/' + kMailReadings))
        if (included.startsWith(QStringLiteral("mail/")))
            types.insert(included);
    return types;
}

// Other areas' headers the plug-ins of areas outside the mail readings still include. They go
// through the root once their areas offer what is taken; a line here that no longer holds must go.
const QSet<QString> kOlderCrossings = {
    QStringLiteral("appsarea.cpp mail/localmail.h"),
    QStringLiteral("conversationarea.cpp mcp/unixsocket.h"),
    QStringLiteral("conversationarea.cpp memory/memoryfilters.h"),
    QStringLiteral("settingsarea.cpp mcp/aiconnections.h"),
    QStringLiteral("settingsarea.cpp memory/memorystore.h"),
    QStringLiteral("settingsarea.cpp memory/recorderforget.h"),
};

} // namespace

TEST(AreaPlugIns, IncludeNoOtherAreaButTheMailReadingsOwnTypes)
{
    const QStringList areas = areaFolders();
    // The rule reaches the areas it is about.
    for (const char *area : {"mail", "money", "apps", "memory"})
        ASSERT_TRUE(areas.contains(QLatin1String(area))) << area;
    const QSet<QString> allowed = mailReadingTypes();
    ASSERT_TRUE(allowed.contains(QStringLiteral("mail/understanding/featurehandlers.h")));

    QSet<QString> crossings;
    const QStringList files =
        QDir(kSources + QStringLiteral("/shell")).entryList({QStringLiteral("*area.cpp"), QStringLiteral("*area.h")});
    for (const QString &file : files) {
        QString own = file.section(QStringLiteral("area."), 0, 0);
        // The documents and upkeep plug-in is the paperwork folder's second one.
        if (own == QLatin1String("documents"))
            own = QStringLiteral("paperwork");
        for (const QString &included : includesOf(kSources + QStringLiteral("/shell/") + file)) {
            const QString folder = included.section(u'/', 0, 0);
            if (folder == own || !areas.contains(folder) || allowed.contains(included))
                continue;
            crossings.insert(file + u' ' + included);
        }
    }
    for (const QString &crossing : std::as_const(crossings))
        EXPECT_TRUE(kOlderCrossings.contains(crossing)) << crossing.toStdString();
    for (const QString &older : kOlderCrossings)
        EXPECT_TRUE(crossings.contains(older)) << "no longer included: " << older.toStdString();
    // The mail area's plug-in names no other area at all, mail readings or not.
    for (const QString &file : {QStringLiteral("mailarea.cpp"), QStringLiteral("mailarea.h")})
        for (const QString &included : includesOf(kSources + QStringLiteral("/shell/") + file)) {
            const QString folder = included.section(u'/', 0, 0);
            EXPECT_TRUE(folder == QLatin1String("mail") || !areas.contains(folder)) << included.toStdString();
        }
}
