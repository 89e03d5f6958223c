// The areas' plug-ins (shell/<area>area.{h,cpp}) know no other area: what one area takes of
// another the root hands in. The one exception are the mail readings' own types (the MailReadings
// interface and the mail headers it includes), through which every area that keeps something
// read from mail registers its own handlers.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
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

namespace {

// Every folder of Mivan/ and the folders its files include, file by file.
using IncludeGraph = QMap<QString, QMap<QString, QStringList>>;

IncludeGraph folderIncludes()
{
    IncludeGraph graph;
    const QStringList folders = QDir(kSources).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const QSet<QString> known(folders.begin(), folders.end());
    QDirIterator files(kSources, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next().mid(kSources.size() + 1);
        const QString own = path.section(u'/', 0, 0);
        for (const QString &included : includesOf(kSources + u'/' + path)) {
            const QString folder = included.section(u'/', 0, 0);
            if (folder != own && known.contains(folder))
                graph[own][folder] << path + QStringLiteral(" includes ") + included;
        }
    }
    return graph;
}

// The folders that reach `from` again through the includes, with the files that make each step.
QStringList cycleThrough(const IncludeGraph &graph, const QString &from)
{
    // Breadth first from `from`, remembering how each folder was reached.
    QMap<QString, QString> reachedFrom;
    QStringList queue{from};
    while (!queue.isEmpty()) {
        const QString folder = queue.takeFirst();
        for (auto it = graph.value(folder).cbegin(); it != graph.value(folder).cend(); ++it) {
            if (it.key() == from) {
                QStringList steps{it.value().first()};
                for (QString at = folder; at != from; at = reachedFrom.value(at))
                    steps.prepend(graph.value(reachedFrom.value(at)).value(at).first());
                return steps;
            }
            if (!reachedFrom.contains(it.key())) {
                reachedFrom.insert(it.key(), folder);
                queue << it.key();
            }
        }
    }
    return {};
}

} // namespace

// The areas are layered: a folder includes the folders below it and never, through any chain of
// includes, one that includes it back. A failure names the files of one such circle.
TEST(AreaLayers, NoFolderIncludesItsWayBackToItself)
{
    const IncludeGraph graph = folderIncludes();
    ASSERT_TRUE(graph.contains(QStringLiteral("shell")));
    ASSERT_TRUE(graph.value(QStringLiteral("shell")).contains(QStringLiteral("day")));
    for (auto it = graph.cbegin(); it != graph.cend(); ++it) {
        const QStringList circle = cycleThrough(graph, it.key());
        EXPECT_TRUE(circle.isEmpty()) << it.key().toStdString() << ": "
                                      << circle.join(QStringLiteral(", then ")).toStdString();
    }
}

// The health figures the day shows (recovery and strain, the sleep estimates, the rhythm) are the
// health rooms' own, and the calendar's events a service below both: no health room reads the day.
TEST(AreaLayers, TheHealthRoomsReadNothingOfTheDay)
{
    const IncludeGraph graph = folderIncludes();
    for (const char *room : {"healthstore", "healthimport", "healthui", "healthcoach", "healthtools", "insightviews",
                             "training", "food", "wearables"})
        for (const QString &step : graph.value(QLatin1String(room)).value(QStringLiteral("day")))
            ADD_FAILURE() << step.toStdString();
}
