// One batch of mail readings: the AI's answer for 200 mails (two findings each) parsed into
// readings and each checked against its mail (a realistic body of about 4,000 characters with
// amounts, codes and dates), as the mail reader does after one request. Target: well under the
// AI's own answer time (seconds): the whole batch in a few milliseconds.
#include "mail/mailitem.h"
#include "mail/mailsense.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

using namespace mivel;

constexpr int kMails = 200;

QJsonObject bookingFinding(int n)
{
    QJsonObject leg;
    leg.insert(QStringLiteral("mode"), QStringLiteral("flight"));
    leg.insert(QStringLiteral("number"), QStringLiteral("AZ %1").arg(7000 + n));
    leg.insert(QStringLiteral("departs"), QStringLiteral("2025-04-%1T09:30").arg(1 + n % 28, 2, 10, QChar(u'0')));
    leg.insert(QStringLiteral("arrives"), QStringLiteral("2025-04-%1T11:45").arg(1 + n % 28, 2, 10, QChar(u'0')));
    leg.insert(QStringLiteral("from_code"), QStringLiteral("fco"));
    leg.insert(QStringLiteral("to_code"), QStringLiteral("LHR"));
    QJsonObject f;
    f.insert(QStringLiteral("kind"), QStringLiteral("booking"));
    f.insert(QStringLiteral("summary"), QStringLiteral("Flight from Rome to London booked"));
    f.insert(QStringLiteral("amount"), QStringLiteral("1.234,50").replace(u'.', QString()));
    f.insert(QStringLiteral("currency"), QStringLiteral("eur"));
    f.insert(QStringLiteral("reference"), QStringLiteral("XQ-%1").arg(4400 + n));
    f.insert(QStringLiteral("certainty"), QStringLiteral("sure"));
    f.insert(QStringLiteral("quote"), QStringLiteral("Your booking is confirmed"));
    f.insert(QStringLiteral("trips"), QJsonArray{leg});
    f.insert(QStringLiteral("stay"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Hotel Roma")},
                                                 {QStringLiteral("check_in"), QStringLiteral("2025-04-02")}});
    return f;
}

QJsonObject paymentFinding(int n)
{
    QJsonObject f;
    f.insert(QStringLiteral("kind"), QStringLiteral("payment"));
    f.insert(QStringLiteral("summary"), QStringLiteral("Paid the booking by card"));
    f.insert(QStringLiteral("amount"), 1234.5);
    f.insert(QStringLiteral("currency"), QStringLiteral("EUR"));
    f.insert(QStringLiteral("invoice"), QStringLiteral("INV %1").arg(n));
    f.insert(QStringLiteral("pays"), 1);
    f.insert(QStringLiteral("tags"), QJsonArray{QStringLiteral("Work")});
    return f;
}

MailItem mailFor(int n)
{
    MailItem item;
    item.header.received = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
    item.subject = QStringLiteral("Your booking XQ%1 is confirmed").arg(4400 + n);
    QString body = QStringLiteral("Dear traveller,\nYour booking is confirmed. Flight AZ%1 on 2025-04-%2.\n"
                                  "Total 1.234,50 EUR charged to your card. Invoice INV-%3.\n")
                       .arg(7000 + n)
                       .arg(1 + n % 28)
                       .arg(n);
    while (body.size() < 4000)
        body += QStringLiteral("Terms and conditions apply to fares 12,00 and 99.90; see section 4.2 for details. ");
    item.body = body;
    return item;
}

void BM_ParseAndCheckBatch(benchmark::State &state)
{
    const QTimeZone zone("Europe/Rome");
    QJsonObject answer;
    QList<MailItem> mails;
    for (int n = 1; n <= kMails; ++n) {
        answer.insert(QString::number(n),
                      QJsonObject{{QStringLiteral("language"), QStringLiteral("en")},
                                  {QStringLiteral("findings"), QJsonArray{bookingFinding(n), paymentFinding(n)}}});
        mails.append(mailFor(n));
    }
    const QByteArray text = QJsonDocument(answer).toJson(QJsonDocument::Compact);
    const QList<QUuid> bills = {QUuid::createUuid()};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    qsizetype kept = 0;
    for (auto _ : state) {
        const QJsonObject parsed = QJsonDocument::fromJson(text).object();
        for (int n = 1; n <= kMails; ++n) {
            const QJsonArray findings = parsed.value(QString::number(n)).toObject().value(u"findings").toArray();
            for (const QJsonValue &finding : findings) {
                auto reading = MailSense::parseFinding(finding.toObject(), bills, {}, now);
                if (!reading)
                    continue;
                const MailSense::Reading checked = MailSense::check(*reading, mails.at(n - 1), zone);
                kept += checked.amount.has_value();
            }
        }
    }
    benchmark::DoNotOptimize(kept);
    state.counters["mails"] = kMails;
    state.counters["answer_kB"] = double(text.size()) / 1024.0;
}
BENCHMARK(BM_ParseAndCheckBatch)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
