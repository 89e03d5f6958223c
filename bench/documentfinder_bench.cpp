// The document finder's walk over a home of 100,000 files (Downloads, Documents and Desktop three
// levels deep, with more below the third level, hidden folders and symbolic links to a large
// tree outside and back to the home), which must stay under 2 s with no link followed; and the
// reading of each of the 40 newest files found (the zone read and the content digest), timed
// one by one. Data is made under $MIVEL_BENCH_DATA (default /work/bench-documents-data) and
// removed at the end.
#include "benchmain.h"
#include "paperwork/documentfinder.h"
#include "paperwork/documentreading.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace mivel;

namespace {

QString dataRoot()
{
    const QByteArray given = qgetenv("MIVEL_BENCH_DATA");
    return given.isEmpty() ? QStringLiteral("/work/bench-documents-data") : QString::fromLocal8Bit(given);
}

const QByteArray kZone = "P<ITAROSSI<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<<<<\nYA12345676ITA8501019F3001019<<<<<<<<<<<<<<0\n";

// 100,000 files: per top folder 10 × 10 folders (files at depth 3) of 333 files, and in every
// tenth folder half of them one level further down (depth 4, never to be found); one file a
// folder is a document, so no folder reaches the 3,000-candidate stop and the whole tree is
// walked. A link to a tree of 20,000 documents outside, and one back to the home.
void makeHome(const QString &home)
{
    if (QFile::exists(home + QStringLiteral("/.made")))
        return;
    QDir(home).removeRecursively();
    int made = 0;
    const QStringList tops{"Downloads", "Documents", "Desktop"};
    const char *types[] = {"txt", "docx", "odt"};
    for (const QString &top : tops)
        for (int a = 0; a < 10; ++a)
            for (int b = 0; b < 10; ++b) {
                const QString folder = QStringLiteral("%1/%2/a%3/b%4").arg(home, top, QString::number(a), QString::number(b));
                const bool deeper = b == 0;
                QDir().mkpath(folder + (deeper ? QStringLiteral("/deeper") : QString()));
                for (int i = 0; i < 334 && made < 100000; ++i, ++made) {
                    const QString sub = (deeper && i % 2) ? QStringLiteral("/deeper") : QString();
                    const QLatin1String type(i % 2 == 0 && i < 2 ? "pdf" : types[i % 3]);
                    QFile f(QStringLiteral("%1%2/f%3.%4").arg(folder, sub, QString::number(i), type));
                    if (f.open(QIODevice::WriteOnly) && i == 0)
                        f.write(kZone);
                }
            }
    QDir().mkpath(home + QStringLiteral("/Documents/.hidden"));
    QDir().mkpath(home + QStringLiteral("/outside"));
    for (int i = 0; i < 20000; ++i)
        QFile(QStringLiteral("%1/outside/x%2.pdf").arg(home).arg(i)).open(QIODevice::WriteOnly);
    QFile::link(home + QStringLiteral("/outside"), home + QStringLiteral("/Documents/linked"));
    QFile::link(home, home + QStringLiteral("/Desktop/loop"));
    QFile(home + QStringLiteral("/.made")).open(QIODevice::WriteOnly);
}

void BM_DocumentWalk(benchmark::State &state)
{
    const QString home = dataRoot();
    makeHome(home);
    const QStringList folders = documentFolders(home);
    qsizetype found = 0;
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QList<DocumentCandidate> candidates = documentFiles(folders, documentExtensions());
        worst = std::max(worst, t.nsecsElapsed() / 1e9);
        found = candidates.size();
        for (const DocumentCandidate &c : candidates)
            if (c.path.contains(QLatin1String("/outside/")) || c.path.contains(QLatin1String("/loop/"))
                || c.path.contains(QLatin1String("/deeper/"))) {
                state.SkipWithError("a link was followed or the walk went below the third level");
                return;
            }
        benchmark::DoNotOptimize(candidates);
    }
    state.counters["candidates"] = double(found);
    state.counters["worst_s"] = worst;
    if (worst >= 2.0)
        state.SkipWithError("the walk took 2 s or more");
}
BENCHMARK(BM_DocumentWalk)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadEachFound(benchmark::State &state)
{
    const QString home = dataRoot();
    makeHome(home);
    QList<DocumentCandidate> candidates = documentFiles(documentFolders(home), documentExtensions());
    candidates.resize(std::min<qsizetype>(candidates.size(), kMostFilesRead));
    double slowest = 0;
    for (auto _ : state) {
        for (const DocumentCandidate &c : std::as_const(candidates)) {
            QElapsedTimer t;
            t.start();
            QFile f(c.path);
            f.open(QIODevice::ReadOnly);
            const auto document = readDocument(QString::fromUtf8(f.readAll()), QStringLiteral("scan"), c.path);
            benchmark::DoNotOptimize(document);
            slowest = std::max(slowest, t.nsecsElapsed() / 1e6);
        }
    }
    state.counters["files"] = double(candidates.size());
    state.counters["slowest_file_ms"] = slowest;
}
BENCHMARK(BM_ReadEachFound)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int result = mivel::bench::runBenchmarks(argc, argv);
    if (qEnvironmentVariableIsEmpty("MIVEL_BENCH_KEEP"))
        QDir(dataRoot()).removeRecursively();
    return result;
}
