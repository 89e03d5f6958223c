// The mail lister's costs:
// - a window page (ten messages of one folder by position) over a large Maildir indexed by
//   notmuch, warm, through the gateway (index, numbering and worker hop), as p50/p95: the
//   store is named by MIVEL_MAIL_BENCH_STORE (made by bench/mail/make_maildir.py; without it
//   these benchmarks are skipped);
// - the MIME walk of a 15 MB message with six attachments, time and peak memory (measured in
//   a child process, as the rise of its peak resident size over the message's own size);
// - parsing 200 mails (envelope, content and attachment names).

#include "app/settingsstore.h"
#include "mail/localmail.h"
#include "mail/mailsources.h"
#include "mail/mailtext.h"
#include "support/coro.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

using namespace mivel;

namespace {

QString storePath()
{
    return qEnvironmentVariable("MIVEL_MAIL_BENCH_STORE");
}

struct Gateway {
    Gateway() : settings(folder.path(), QStringLiteral("bench"))
    {
        LocalMail::Parts parts;
        parts.index = std::shared_ptr<MailIndex>(makeNotmuchIndex(storePath()));
        parts.settings = &settings;
        parts.idsFile = folder.filePath(QStringLiteral("mail-ids.sqlite"));
        mail = std::make_unique<LocalMail>(std::move(parts));
    }
    QTemporaryDir folder;
    SettingsStore settings;
    std::unique_ptr<LocalMail> mail;
};

void windowPage(benchmark::State &state)
{
    if (storePath().isEmpty()) {
        state.SkipWithError("MIVEL_MAIL_BENCH_STORE isn't set");
        return;
    }
    Gateway gateway;
    const int first = int(state.range(0));
    // Warm: the index's pages in the page cache, the numbers given.
    for (int i = 0; i < 3; ++i)
        (void)test::await(gateway.mail->window(QStringLiteral("work/INBOX"), first, 10, false));
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto page = test::await(gateway.mail->window(QStringLiteral("work/INBOX"), first, 10, false));
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!page || page->size() != 10)
            state.SkipWithError("The page wasn't read whole.");
    }
    std::sort(times.begin(), times.end());
    state.counters["p50_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
}
BENCHMARK(windowPage)->Arg(1)->Arg(1001)->Arg(50001)->Iterations(200)->Unit(benchmark::kMillisecond);

// A message of about 15 MB: a text part and six attachments (PDFs and a large photo), base64.
QByteArray bigMessage()
{
    QByteArray text = "From: a@b\r\nTo: c@d\r\nSubject: big\r\nMIME-Version: 1.0\r\n"
                      "Content-Type: multipart/mixed; boundary=\"zz\"\r\n\r\n--zz\r\n"
                      "Content-Type: text/plain; charset=utf-8\r\n\r\nHello.\r\n";
    for (int i = 0; i < 6; ++i) {
        QByteArray data(1800 * 1024, char('a' + i));
        data.prepend("%PDF-1.7\n");
        const bool photo = i == 5;
        text += "--zz\r\nContent-Type: " + QByteArray(photo ? "image/jpeg" : "application/pdf")
                + "\r\nContent-Disposition: attachment; filename=\"file" + QByteArray::number(i)
                + (photo ? ".jpg" : ".pdf") + "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        const QByteArray encoded = data.toBase64();
        for (qsizetype at = 0; at < encoded.size(); at += 76)
            text += encoded.mid(at, 76) + "\r\n";
    }
    return text + "--zz--\r\n";
}

void mimeWalk(benchmark::State &state)
{
    const QByteArray message = bigMessage();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.eml"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(message);
    file.close();
    const bool fromFile = state.range(0) == 1;
    for (auto _ : state) {
        const auto found = fromFile
                               ? mailsources::attachmentsInFile(path, mailsources::readerKinds(), 6).value_or(
                                     QList<mailsources::Attachment>())
                               : mailsources::attachmentsInSource(message, mailsources::readerKinds(), 6);
        if (found.size() != 6)
            state.SkipWithError("Not every attachment was found.");
        benchmark::DoNotOptimize(found);
    }
    state.counters["message_MB"] = double(message.size()) / 1e6;

    // Peak memory, in a child that holds nothing else: its peak resident size after reading the
    // message into memory, and after the walk.
    const pid_t child = fork();
    if (child == 0) {
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = fromFile ? QByteArray() : in.readAll();
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const auto found = fromFile ? mailsources::attachmentsInFile(path, mailsources::readerKinds(), 6).value_or(
                                          QList<mailsources::Attachment>())
                                    : mailsources::attachmentsInSource(bytes, mailsources::readerKinds(), 6);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        // Peak memory of the walk over the message's size, its own bytes counted once.
        const double rise = double(after.ru_maxrss - before.ru_maxrss) * 1024.0;
        const double ratio = (rise + double(message.size())) / double(message.size());
        FILE *out = fopen(QFile::encodeName(dir.filePath(QStringLiteral("ratio"))).constData(), "w");
        fprintf(out, "%f", ratio);
        fclose(out);
        _exit(found.size() == 6 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    QFile ratio(dir.filePath(QStringLiteral("ratio")));
    if (ratio.open(QIODevice::ReadOnly))
        state.counters["peak_x_message"] = ratio.readAll().toDouble();
}
BENCHMARK(mimeWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void parse200(benchmark::State &state)
{
    // Two hundred messages of the benchmark store, or of the Python corpus when there is none.
    QStringList files;
    const QString root = storePath().isEmpty() ? QStringLiteral("/usr/lib/python3.11/test/test_email/data")
                                               : storePath() + QStringLiteral("/work/INBOX/cur");
    QDirIterator it(root, QDir::Files);
    while (it.hasNext() && files.size() < 200)
        files << it.next();
    if (files.isEmpty()) {
        state.SkipWithError("No messages to parse.");
        return;
    }
    for (auto _ : state) {
        for (const QString &file : files) {
            benchmark::DoNotOptimize(mailtext::envelope(file));
            benchmark::DoNotOptimize(mailtext::content(file));
            benchmark::DoNotOptimize(mailsources::attachmentNames(file));
        }
    }
    state.counters["mails"] = double(files.size());
}
BENCHMARK(parse200)->Unit(benchmark::kMillisecond);

} // namespace
