// The Tracker index against a D-Bus double of the file miner that answers as the miner does:
// its endpoint's Query writes the cursor stream to the pipe it is given, its miner object tells
// its status. Model text only ever travels as bound parameters.
#include "files/filesearch.h"
#include "files/trackerindex.h"

#include "filestestsupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusUnixFileDescriptor>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <unistd.h>

using namespace mivel;
using namespace mivel::test;

namespace {

QByteArray cursorOf(const QList<QStringList> &rows)
{
    QByteArray out;
    auto put = [&](qint32 v) { out.append(reinterpret_cast<const char *>(&v), 4); };
    for (const QStringList &row : rows) {
        put(qint32(row.size()));
        for (qsizetype i = 0; i < row.size(); ++i)
            put(1); // xsd:string
        qint32 end = -1;
        QByteArray data;
        for (const QString &value : row) {
            data += value.toUtf8() + '\0';
            end = qint32(data.size() - 1);
            put(end);
        }
        out += data;
    }
    put(0);
    return out;
}

// The miner's endpoint: evaluates the one query shape the index sends over its own files.
class FakeEndpoint : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Tracker3.Endpoint")
public:
    QStringList files; // file URLs the miner knows
    QStringList queries;
    QList<QVariantMap> parameters;

public Q_SLOTS:
    QStringList Query(const QString &sparql, const QDBusUnixFileDescriptor &fd, const QVariantMap &arguments)
    {
        queries << sparql;
        parameters << arguments;
        QList<QStringList> rows;
        for (const QString &url : std::as_const(files)) {
            const QString name = QUrl(url).fileName().toLower();
            bool ok = url.startsWith(arguments.value("prefix").toString());
            if (arguments.contains("name"))
                ok = ok && name.contains(arguments.value("name").toString());
            bool anyExt = true;
            for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
                if (!it.key().startsWith("ext"))
                    continue;
                anyExt = false;
                break;
            }
            for (auto it = arguments.cbegin(); !anyExt && it != arguments.cend(); ++it)
                if (it.key().startsWith("ext") && name.endsWith(it.value().toString()))
                    anyExt = true;
            if (ok && anyExt)
                rows << QStringList{url};
        }
        const QByteArray stream = cursorOf(rows);
        const int out = ::dup(fd.fileDescriptor());
        (void)::write(out, stream.constData(), size_t(stream.size()));
        ::close(out);
        return {"url"};
    }
};

class FakeMiner : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Tracker3.Miner")
public:
    QString status = "Idle";
public Q_SLOTS:
    QString GetStatus() { return status; }
};

struct MinerDouble {
    FakeEndpoint endpoint;
    FakeMiner miner;
    QDBusConnection bus = QDBusConnection::sessionBus();
    MinerDouble()
    {
        bus.registerObject("/org/freedesktop/Tracker3/Endpoint", &endpoint, QDBusConnection::ExportAllSlots);
        bus.registerObject("/org/freedesktop/Tracker3/Miner/Files", &miner, QDBusConnection::ExportAllSlots);
        bus.registerService(TrackerIndex::kService);
    }
    ~MinerDouble()
    {
        bus.unregisterService(TrackerIndex::kService);
        bus.unregisterObject("/org/freedesktop/Tracker3/Endpoint");
        bus.unregisterObject("/org/freedesktop/Tracker3/Miner/Files");
    }
};

// Asks from a worker thread, as the search does, while this thread serves the double.
std::optional<QStringList> ask(TrackerIndex &index, const IndexQuery &query)
{
    QFuture<std::optional<QStringList>> future = QtConcurrent::run([&index, query] { return index.candidates(query); });
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return future.result();
}

} // namespace

TEST(TrackerIndex, CursorStreamsRoundTripAndBadOnesAreRefused)
{
    const QList<QStringList> rows{{"file:///a/b.txt"}, {"x", "", "zé"}};
    EXPECT_EQ(TrackerIndex::parseCursor(cursorOf(rows)), rows);
    EXPECT_EQ(TrackerIndex::parseCursor(cursorOf({})), QList<QStringList>{});
    QByteArray cut = cursorOf(rows);
    cut.chop(8);
    EXPECT_FALSE(TrackerIndex::parseCursor(cut).has_value());
    QByteArray negative = cursorOf({{"abc"}});
    const qint32 bad = -5;
    std::memcpy(negative.data() + 8, &bad, 4);
    EXPECT_FALSE(TrackerIndex::parseCursor(negative).has_value());
}

TEST(TrackerIndex, ModelTextIsOnlyEverABoundParameter)
{
    const QString evil = "x\")) } } DELETE { ?s ?p ?o } WHERE { ?s ?p ?o # ~prefix";
    const auto made = TrackerIndex::statement({"/home/u/Docs", evil, {"pdf", "a\"b"}});
    ASSERT_TRUE(made.has_value());
    EXPECT_FALSE(made->sparql.contains("DELETE"));
    EXPECT_FALSE(made->sparql.contains("\""));
    EXPECT_EQ(made->parameters.value("name").toString(), evil.toLower());
    EXPECT_EQ(made->parameters.value("prefix").toString(), "file:///home/u/Docs/");
    EXPECT_EQ(made->parameters.value("ext1").toString(), ".a\"b");
    EXPECT_FALSE(TrackerIndex::statement({"/home/u", {}, {}}).has_value());
}

TEST(TrackerIndex, AnswersOnlyWhenRunningIdleAndCovering)
{
    HomeFolder home;
    const QString docs = home.file("Docs");
    home.write("Docs/Tax Return.PDF", "p");
    home.write("Docs/sub/notes.txt", "n");
    QStringList roots{docs};
    TrackerIndex index(QDBusConnection::sessionBus(), [&] { return roots; });
    const IndexQuery pdfs{docs, {}, {"pdf"}};

    // No miner on the bus: no answer, and nothing was started.
    EXPECT_FALSE(ask(index, pdfs).has_value());

    MinerDouble miner;
    miner.endpoint.files = {QUrl::fromLocalFile(docs + "/Tax Return.PDF").toString(QUrl::FullyEncoded),
                            QUrl::fromLocalFile(docs + "/sub/notes.txt").toString(QUrl::FullyEncoded),
                            QUrl::fromLocalFile(home.file("Other/x.pdf")).toString(QUrl::FullyEncoded)};
    auto found = ask(index, pdfs);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, QStringList{docs + "/Tax Return.PDF"});
    found = ask(index, {docs, "NOTES", {}});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, QStringList{docs + "/sub/notes.txt"});
    EXPECT_EQ(miner.endpoint.parameters.last().value("name").toString(), "notes");

    // Outside the recursive folders, or while the miner is still crawling: the walk answers.
    EXPECT_FALSE(ask(index, {home.path(), {}, {"pdf"}}).has_value());
    miner.miner.status = "Indexing";
    EXPECT_FALSE(ask(index, pdfs).has_value());
    miner.miner.status = "Idle";

    // Through the search: the index's answer is read and filtered again.
    FileSearch::Query q;
    q.folder = docs;
    q.extensions = {"pdf"};
    const auto result = FileSearch::run(q, QDateTime::currentDateTimeUtc(), &index);
    EXPECT_EQ(result->totalCount, 1);
}

TEST(TrackerIndex, RecursiveRootsFromTheMinersSetting)
{
    const QStringList roots = TrackerIndex::resolveRoots({"&DOCUMENTS", "$HOME/Projects", "/srv/data", "&NOPE", "relative"});
    EXPECT_TRUE(roots.contains(QDir::homePath() + "/Projects"));
    EXPECT_TRUE(roots.contains("/srv/data"));
    EXPECT_FALSE(roots.contains("relative"));
}

#include "trackerindex_test.moc"
