// Gmail search against a loopback Gmail API with latency and slow-down answers: the wall time of
// a search of 100 and 500 messages, and the in-flight bound (at most 6 header fetches at once,
// measured on the server side) with Google's 429s repeated after 0.5 s and 1.5 s.

#include "app/settingsstore.h"
#include "mail/gmail/gmailconnector.h"
#include "mail/gmail/gmailsignins.h"
#include "mail/gmail/gmailtext.h"
#include "platform/memorysecretstore.h"
#include "privatehome.h"
#include "support/loopbackserver.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

using namespace mivel;
using namespace mivel::gmail;
using mivel::test::LoopbackServer;
using Script = LoopbackServer::Script;

namespace {

QByteArray answer(int status, const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// state.range(0): messages; state.range(1): latency in ms; state.range(2): every n-th header
// fetch is first answered 429 (0: never).
void GmailSearch(benchmark::State &state)
{
    static const QString home = bench::usePrivateHome("gmail");
    const int messages = int(state.range(0));
    const int latency = int(state.range(1));
    const int slowEvery = int(state.range(2));
    QTemporaryDir folder;
    SettingsStore settings(folder.path(), "gmailbench");
    auto secrets = std::make_shared<MemorySecretStore>();
    SignInStore signIns(secrets, folder.path());
    QNetworkAccessManager network;
    LoopbackServer server;
    settings.setValue(kApiHostKey, server.url().toString());
    Connector connector({&network, &settings, &signIns, {}});
    connector.saveTokens("gmail", Tokens{"at", QString("rt"), QDateTime::currentDateTimeUtc().addSecs(3600)});

    int inFlight = 0;
    int most = 0;
    int fetches = 0;
    int slowed = 0;
    QSet<QString> slowedIDs;
    server.setHandler([&](const LoopbackServer::Request &r) {
        if (r.path().endsWith("/messages")) {
            const QUrlQuery query(QUrl::fromEncoded("http://x" + r.target));
            const int offset = query.queryItemValue("pageToken").toInt();
            const int count = std::min(query.queryItemValue("maxResults").toInt(), 100);
            QJsonArray ids;
            for (int i = offset; i < std::min(offset + count, messages); ++i)
                ids.append(QJsonObject{{"id", QString("m%1").arg(i)}, {"threadId", QString("t%1").arg(i)}});
            QJsonObject page{{"messages", ids}, {"resultSizeEstimate", messages}};
            if (offset + count < messages)
                page.insert("nextPageToken", QString::number(offset + count));
            return Script::raw().write(answer(200, QJsonDocument(page).toJson(QJsonDocument::Compact)), latency);
        }
        const QString id = QString::fromUtf8(r.path()).section('/', -1);
        ++fetches;
        ++inFlight;
        most = std::max(most, inFlight);
        QTimer::singleShot(latency, [&inFlight] { --inFlight; });
        if (slowEvery > 0 && fetches % slowEvery == 0 && !slowedIDs.contains(id)) {
            slowedIDs.insert(id);
            ++slowed;
            return Script::raw().write(
                answer(429, R"({"error":{"code":429,"message":"Too many concurrent requests for user","status":"RESOURCE_EXHAUSTED"}})"),
                latency);
        }
        const QByteArray body = QJsonDocument(QJsonObject{
            {"id", id}, {"internalDate", "1700000000000"},
            {"payload", QJsonObject{{"headers", QJsonArray{QJsonObject{{"name", "Subject"}, {"value", "Hello " + id}},
                                                           QJsonObject{{"name", "From"}, {"value", "A <a@x.org>"}}}}}}})
                                    .toJson(QJsonDocument::Compact);
        return Script::raw().write(answer(200, body), latency);
    });

    qsizetype found = 0;
    for (auto _ : state) {
        auto result = QCoro::waitFor(connector.search("gmail", "in:inbox", messages));
        if (!result) {
            state.SkipWithError(result.error().message.toStdString().c_str());
            return;
        }
        found += result->size();
    }
    state.counters["headers"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
    state.counters["server_most_in_flight"] = most;
    state.counters["client_most_in_flight"] = connector.mostHeaderFetchesInFlight();
    state.counters["slowed_429"] = benchmark::Counter(double(slowed), benchmark::Counter::kAvgIterations);
    if (most > 6)
        state.SkipWithError("more than 6 header fetches were in flight");
}

// A newsletter of state.range(0) MB: nested tables, styles, entities and a Windows-1252 body.
// state.range(1): 0, its blocks side by side in the body (read in pieces on several threads);
// 1, all of them inside one outer table cell, as many newsletters are laid out (no place to cut
// with only html and body open: read in one). Wall time, and the processor time of all threads.
void GmailHtmlToText(benchmark::State &state)
{
    const qsizetype target = state.range(0) * 1024 * 1024;
    QByteArray html = "<html><head><style>td{color:red}</style><title>News</title></head><body>";
    if (state.range(1) == 1)
        html += "<table width=\"100%\"><tr><td align=\"center\">";
    int n = 0;
    while (html.size() < target)
        html += "<table><tr><td class=\"x\">Item " + QByteArray::number(++n)
            + " &ndash; caf\xe9 &amp; more</td><td><a href=\"https://example.org/?a=1&amp;b=2\">Read</a></td></tr></table>"
              "<p>Paragraph with <b>bold</b>, <i>italic</i> and&nbsp;spaces.</p><!-- comment --><ul><li>one</li><li>two</li></ul>";
    if (state.range(1) == 1)
        html += "</td></tr></table>";
    html += "</body></html>";
    qsizetype out = 0;
    for (auto _ : state) {
        const QString text = gmail::htmlToText(gmail::decodeBodyText(html, QString("windows-1252")));
        out += text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * html.size());
    state.counters["text_chars"] = benchmark::Counter(double(out), benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(GmailHtmlToText)
    ->Args({1, 0})
    ->Args({5, 0})
    ->Args({5, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(5);

BENCHMARK(GmailSearch)
    ->Args({100, 0, 0})
    ->Args({100, 20, 0})
    ->Args({500, 20, 0})
    ->Args({100, 20, 10})
    ->Args({500, 20, 25})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
