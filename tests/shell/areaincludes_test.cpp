// The areas' plug-ins (shell/<area>area.{h,cpp}) know no other area: what one area takes of
// another the root hands in. The one exception are the mail readings' own types (the MailReadings
// interface and the mail headers it includes), through which every area that keeps something
// read from mail registers its own handlers.

#include <QDir>
#include <QDirIterator>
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

// The areas in the order Mivan/CMakeLists.txt builds them, foundations first.
QStringList areaOrder()
{
    QFile file(kSources + QStringLiteral("/CMakeLists.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression list(QStringLiteral(R"re(set\(MIVEL_AREAS ([^)]*)\))re"));
    const QRegularExpressionMatch found = list.match(QString::fromUtf8(file.readAll()));
    return found.hasMatch() ? found.captured(1).split(u' ', Qt::SkipEmptyParts) : QStringList();
}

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
        ADD_FAILURE() << crossing.toStdString();
    // The mail area's plug-in names no other area at all, mail readings or not.
    for (const QString &file : {QStringLiteral("mailarea.cpp"), QStringLiteral("mailarea.h")})
        for (const QString &included : includesOf(kSources + QStringLiteral("/shell/") + file)) {
            const QString folder = included.section(u'/', 0, 0);
            EXPECT_TRUE(folder == QLatin1String("mail") || !areas.contains(folder)) << included.toStdString();
        }
}

// The mail library sits below every area that keeps something read from mail: none of its files
// includes a header of an area built after it (the loose ends' record is the app's, below both).
TEST(AreaPlugIns, TheMailLibraryIncludesNoAreaBuiltAfterIt)
{
    const QStringList order = areaOrder();
    const qsizetype mail = order.indexOf(QStringLiteral("mail"));
    ASSERT_GE(mail, 0);
    ASSERT_TRUE(order.indexOf(QStringLiteral("paperwork")) > mail);
    const QSet<QString> later(order.begin() + mail + 1, order.end());

    QDirIterator files(kSources + QStringLiteral("/mail"), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int read = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        ++read;
        for (const QString &included : includesOf(path))
            EXPECT_FALSE(later.contains(included.section(u'/', 0, 0)))
                << path.mid(kSources.size() + 1).toStdString() << " includes " << included.toStdString();
    }
    EXPECT_GT(read, 20);
}
