// Typing in the composer's mention picker with 500 candidates (470 installed applications and
// 30 recent documents): the work of one keystroke, from the draft changing to the picker's rows
// being ready. Target: under 5 ms per keystroke.
//   BM_KeystrokeInQuery: letters typed and erased after "@" (the rows follow each one).
//   BM_KeystrokeOpeningQuery: "@" typed after a space, which also starts reading the recent
//     documents anew (off the main thread; that reading itself is not part of the keystroke).
//   BM_IndexSearch: the search alone, for a few queries.
#include "agent/chat/chat.h"
#include "agent/chatdoubles.h"
#include "agent/chat/mentionscatalogue.h"
#include "agent/chat/mentionsmodel.h"
#include "agent/chat/runregistry.h"
#include "app/settingsstore.h"
#include "app/undojournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace mivel;

constexpr int kApplications = 470;
constexpr int kDocuments = 30;

QCoro::Task<std::optional<QList<MentionSession>>> recorded(QList<MentionSession> sessions, QDateTime, QDateTime)
{
    co_return sessions;
}

struct Fixture {
    QTemporaryDir dir;
    mivel::test::ChatDoubles doubles;
    UndoJournal journal{std::nullopt};
    std::unique_ptr<Chat> chat;
    std::unique_ptr<MentionCatalogue> catalogue;
    std::unique_ptr<MentionPickerModel> picker;

    Fixture()
    {
        static const char *words[] = {"Visual", "Studio", "Code",    "Text",   "Editor", "Image",  "Viewer",
                                      "Music",  "Player", "Video",   "Office", "Writer", "Vault",  "Terminal",
                                      "Files",  "Mail",   "Calendar", "Notes", "Browser", "Vector", "Sound"};
        constexpr int kWords = int(std::size(words));
        const QString apps = dir.filePath(QStringLiteral("applications"));
        QDir().mkpath(apps);
        for (int i = 0; i < kApplications; ++i) {
            const QString name = QStringLiteral("%1 %2 %3").arg(QLatin1String(words[i % kWords]),
                                                                QLatin1String(words[(i / kWords + i) % kWords]))
                                     .arg(i);
            QFile file(apps + QStringLiteral("/org.bench.App%1.desktop").arg(i));
            if (file.open(QIODevice::WriteOnly))
                file.write("[Desktop Entry]\nType=Application\nExec=true\nName=" + name.toUtf8() + "\n");
        }
        QList<MentionSession> sessions;
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < kDocuments; ++i) {
            const QString path =
                dir.filePath(QStringLiteral("docs/%1 visit notes %2.txt").arg(QLatin1String(words[i % kWords])).arg(i));
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write("x");
            sessions << MentionSession{path, now.addSecs(-3600 + i * 60), now.addSecs(-3600 + i * 60 + 30)};
        }
        catalogue = std::make_unique<MentionCatalogue>(MentionCatalogue::Sources{
            [apps] { return QStringList{apps}; },
            [sessions](QDateTime from, QDateTime to) { return recorded(sessions, from, to); }, {}, {},
            QStringLiteral("en_US")});
        chat = std::make_unique<Chat>(nullptr, journal, QStringLiteral("/run/mcp.sock"), doubles.ports(false));
        picker = std::make_unique<MentionPickerModel>(chat.get(), catalogue.get());
        catalogue->refresh();
        settle();
    }

    // Lets the candidates' reads finish.
    void settle()
    {
        QElapsedTimer clock;
        clock.start();
        while ((!catalogue->hasApplications() || catalogue->isReadingDocuments()) && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_KeystrokeInQuery(benchmark::State &state)
{
    Fixture &f = fixture();
    // Typing "visual" after "@" and erasing it again, one character per keystroke.
    const QString typed = QStringLiteral("visual");
    QStringList drafts;
    for (qsizetype n = 1; n <= typed.size(); ++n)
        drafts << QStringLiteral("Please compare this with @") + typed.left(n);
    for (qsizetype n = typed.size() - 1; n >= 0; --n)
        drafts << QStringLiteral("Please compare this with @") + typed.left(n);
    f.chat->setDraft(drafts.last());
    qsizetype next = 0;
    int rows = 0;
    for (auto _ : state) {
        f.chat->setDraft(drafts.at(next));
        rows += f.picker->count();
        next = (next + 1) % drafts.size();
    }
    benchmark::DoNotOptimize(rows);
    state.counters["candidates"] = double(f.catalogue->index().size());
    state.counters["rows/keystroke"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_KeystrokeInQuery)->Unit(benchmark::kMicrosecond);

void BM_KeystrokeOpeningQuery(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.chat->setDraft(QStringLiteral("Please compare this with "));
        f.settle();
        state.ResumeTiming();
        f.chat->setDraft(QStringLiteral("Please compare this with @"));
        benchmark::DoNotOptimize(f.picker->count());
    }
    f.settle();
    state.counters["candidates"] = double(f.catalogue->index().size());
}
BENCHMARK(BM_KeystrokeOpeningQuery)->Unit(benchmark::kMicrosecond);

void BM_IndexSearch(benchmark::State &state)
{
    Fixture &f = fixture();
    const QStringList queries{QString(), QStringLiteral("v"), QStringLiteral("vis"), QStringLiteral("notes 2"),
                              QStringLiteral("zzz")};
    qsizetype next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.catalogue->search(queries.at(next), Mention::kPickerLimit));
        next = (next + 1) % queries.size();
    }
    state.counters["candidates"] = double(f.catalogue->index().size());
}
BENCHMARK(BM_IndexSearch)->Unit(benchmark::kMicrosecond);

} // namespace
