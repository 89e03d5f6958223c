// The mailbox reader's own work around an AI request: building the prompt of a full batch (five
// mails, 30,000 characters of body), reading a five-mail answer, and one reading pass of one
// batch over a store of 50,000 waiting mails with an AI that answers at once (listing off, so
// the figure is the reader's: the window queries, the waiting-keys scan, the prompt, the
// parse and the five writes).

#include "agent/engines/backgroundaiturns.h"
#include "mail/understanding/mailunderstander.h"

#include <QCoro/QCoroTask>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace mivel;

namespace {

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);

QList<MailItem> batch()
{
    QList<MailItem> mails;
    for (int i = 0; i < 5; ++i) {
        MailItem item;
        item.header.ref = MailHeader::Local{i + 1, 1};
        item.header.messageID = QStringLiteral("<b%1@shop.example>").arg(i);
        item.header.sender = QStringLiteral("Shop <orders@shop.example>");
        item.header.received = kNow.addSecs(-3600 * i);
        item.subject = QStringLiteral("Your order %1 has shipped").arg(i);
        QString body;
        while (body.size() < 6000)
            body += QStringLiteral("Your parcel 1Z999AA1012345678%1 is on its way.  \n\n Total 42,50 \u20AC \u00ABthanks\u00BB\t").arg(i);
        item.body = body;
        mails << item;
    }
    return mails;
}

QString answerFor(int mails)
{
    QStringList members;
    for (int n = 1; n <= mails; ++n)
        members << QStringLiteral(
                       R"("%1":{"language":"en","findings":[{"kind":"parcel","certainty":"sure","owner":"me","quote":"is on its way","summary":"Parcel on its way","status":"shipped","tracking":"1Z999AA10123456784","carrier":"UPS","merchant":"Shop","items":["Shoes","Socks"]},{"kind":"receipt","summary":"Paid for shoes","amount":"42,50","currency":"eur","same_expense":1},{"kind":"ad","summary":"A newsletter"}]})")
                       .arg(n);
    return QStringLiteral("```json\n{") + members.join(u',') + QStringLiteral("}\n```");
}

void BM_PromptOfFullBatch(benchmark::State &state)
{
    const QList<MailItem> mails = batch();
    const QList<KnownPayment> payments(40, KnownPayment{QUuid::createUuid(), QStringLiteral("Shop"), -12.5,
                                                        QStringLiteral("EUR"), kNow});
    qsizetype length = 0;
    for (auto _ : state)
        length = readingPrompt(mails, {}, {QStringLiteral("Ada")}, {}, payments).size();
    state.counters["chars"] = double(length);
}
BENCHMARK(BM_PromptOfFullBatch)->Unit(benchmark::kMicrosecond);

void BM_ParseFiveMailAnswer(benchmark::State &state)
{
    const QString answer = answerFor(5);
    const QList<KnownPayment> payments{{QUuid::createUuid(), QStringLiteral("Shop"), -12.5, QStringLiteral("EUR"), kNow}};
    int readings = 0;
    for (auto _ : state) {
        const auto parsed = parseReadings(answer, 5, {}, payments, kNow);
        readings = int(parsed->value(5).size());
    }
    state.counters["readings/mail"] = readings;
}
BENCHMARK(BM_ParseFiveMailAnswer)->Unit(benchmark::kMicrosecond);

QCoro::Task<std::optional<QString>> instantAnswer(QString prompt, std::shared_ptr<RunHandle>)
{
    static const QRegularExpression email(QStringLiteral("\\nEmail (\\d+)\\n"));
    int count = 0;
    auto it = email.globalMatch(prompt);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    co_return answerFor(count);
}

QCoro::Task<std::optional<MailItem>> loadFrom(ReadingStore::Entry entry)
{
    MailItem item;
    item.header = entry.header;
    item.subject = entry.header.subject;
    item.body = QStringLiteral("Your parcel 1Z999AA10123456784 is on its way. Total 42,50 EUR.");
    co_return item;
}

void BM_PassOfOneBatchOver50000Waiting(benchmark::State &state)
{
    QTemporaryDir dir;
    ReadingStore store(dir.filePath(QStringLiteral("understanding.sqlite")));
    const ReadingStore::Place inbox{QStringLiteral("Work"), QStringLiteral("INBOX"), false, {}};
    ReadingStore::Place sent = inbox;
    sent.sent = true;
    QList<std::pair<MailHeader, std::optional<ReadingStore::Place>>> mails;
    for (int i = 0; i < 50'000; ++i) {
        MailHeader h;
        h.ref = MailHeader::Local{i + 1, 1};
        h.messageID = QStringLiteral("<m%1@shop.example>").arg(i);
        h.subject = QStringLiteral("Your order %1 has shipped").arg(i);
        h.sender = QStringLiteral("Shop <orders@shop.example>");
        h.received = kNow.addSecs(-qint64(i) * 207); // over ~120 days
        mails.append({h, i % 10 == 3 ? sent : inbox});
    }
    store.queue(mails);

    BackgroundAITurns turns;
    MailUnderstander::Parts parts;
    parts.store = &store;
    parts.turns = &turns;
    parts.work = &instantAnswer;
    parts.enabled = [] { return true; };
    parts.loadMailItem = &loadFrom;
    parts.names = [] { return QStringList(); };
    MailUnderstander reader(parts);
    int read = 0;
    for (auto _ : state)
        read += QCoro::waitFor(reader.run(kNow, true, 5));
    state.counters["mails/pass"] = double(read) / double(state.iterations());
}
BENCHMARK(BM_PassOfOneBatchOver50000Waiting)->Unit(benchmark::kMillisecond)->Iterations(200)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
