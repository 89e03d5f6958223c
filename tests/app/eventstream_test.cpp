// The one server-sent-event reader: a table of tricky streams read in every chunking, and the
// same streams (and the recorded engine answers) read by an independent parser from npm
// (eventsource-parser, installed by `ninja sse-peer`).
#include "app/eventstream.h"

#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::TempFolder;

namespace {

using Events = QList<ServerSentEvent>;

ServerSentEvent ev(const QString &data, const QString &type = QStringLiteral("message"), const QString &id = {})
{
    ServerSentEvent e;
    e.data = data;
    e.type = type;
    e.lastEventId = id;
    return e;
}

Events read(const QByteArray &bytes, qsizetype piece, EventStreamReader *reader = nullptr)
{
    EventStreamReader own;
    EventStreamReader &r = reader ? *reader : own;
    Events out;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        r.append(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
        while (auto e = r.next())
            out << *e;
    }
    return out;
}

std::string show(const Events &events)
{
    QStringList parts;
    for (const ServerSentEvent &e : events)
        parts << QStringLiteral("{%1|%2|%3}").arg(e.type, e.lastEventId, e.data);
    return parts.join(u' ').toStdString();
}

struct Case {
    const char *what;
    QByteArray stream;
    Events expected;
};

const QList<Case> &cases()
{
    static const QList<Case> table{
        {"data lines are joined with a line feed", "data: a\ndata: b\n\n", {ev("a\nb")}},
        {"one space after the colon goes, the rest stays", "data:  two\ndata:\tt \n\n", {ev(" two\n\tt ")}},
        {"no space after the colon", "data:x\n\n", {ev("x")}},
        {"CRLF, CR and LF all end lines", "data: a\r\ndata: b\rdata: c\n\r\n", {ev("a\nb\nc")}},
        {"CR only", "data: 1\r\rdata: 2\r\r", {ev("1"), ev("2")}},
        {"comments are skipped", ": keep-alive\ndata: x\n: more\n\n", {ev("x")}},
        {"an event type applies to its event only", "event: ping\ndata: 1\n\ndata: 2\n\n", {ev("1", "ping"), ev("2")}},
        {"the last id carries on", "id: 7\ndata: 1\n\ndata: 2\n\nid\ndata: 3\n\n", {ev("1", "message", "7"), ev("2", "message", "7"), ev("3")}},
        {"an id holding NUL is ignored", QByteArray("id: 1\ndata: a\n\nid: 2\0x\ndata: b\n\n", 32), {ev("a", "message", "1"), ev("b", "message", "1")}},
        {"a field without a colon has an empty value", "data\ndata\n\n", {ev("\n")}},
        {"an empty data line still makes an event", "data:\n\n", {ev("")}},
        {"an event without data is not given", "event: x\nid: 3\n\ndata: y\n\n", {ev("y", "message", "3")}},
        {"unknown fields and retry are not data", "retry: 1000\nfoo: bar\ndata: z\n\n", {ev("z")}},
        {"field names are case-sensitive", "Data: no\ndata: yes\n\n", {ev("yes")}},
        {"a byte-order mark at the start is skipped", "\xEF\xBB\xBF" "data: bom\n\n", {ev("bom")}},
        {"a last event without its blank line is dropped", "data: 1\n\ndata: 2", {ev("1")}},
        {"a last event ended by one line break only is dropped too", "data: 1\n\ndata: 2\n", {ev("1")}},
        {"UTF-8 split anywhere", "data: \xC3\xA9t\xC3\xA9 \xE2\x82\xAC\n\n", {ev(QStringLiteral("\u00e9t\u00e9 \u20ac"))}},
        {"the done marker is plain data", "data: {\"a\":1}\n\ndata: [DONE]\n\n", {ev("{\"a\":1}"), ev("[DONE]")}},
    };
    return table;
}

} // namespace

TEST(EventStream, TrickyStreamsInEveryChunking)
{
    for (const Case &c : cases()) {
        for (qsizetype piece : {1, 2, 3, 5, 1000}) {
            const Events got = read(c.stream, piece);
            EXPECT_EQ(got, c.expected) << c.what << " (pieces of " << piece << "): " << show(got);
        }
    }
}

TEST(EventStream, RetryKeepsDigitsOnly)
{
    EventStreamReader reader;
    (void)read("retry: 1500\n\n", 4, &reader);
    EXPECT_EQ(reader.retry(), 1500);
    (void)read("retry: 15s\n\nretry:\n\n", 4, &reader);
    EXPECT_EQ(reader.retry(), 1500);
}

TEST(EventStream, AnEventPastTheCapStopsTheReader)
{
    EventStreamReader reader(64);
    const Events got = read("data: short\n\ndata: " + QByteArray(100, 'x') + "\n\ndata: after\n\n", 10, &reader);
    EXPECT_EQ(got, Events{ev("short")});
    EXPECT_TRUE(reader.overflowed());

    // Many lines that each fit add up to one event too.
    EventStreamReader lines(64);
    QByteArray many;
    for (int i = 0; i < 20; ++i)
        many += "data: 12345\n";
    (void)read(many + "\n", 7, &lines);
    EXPECT_TRUE(lines.overflowed());

    // A line that never ends.
    EventStreamReader endless(64);
    (void)read("data: " + QByteArray(200, 'y'), 16, &endless);
    EXPECT_TRUE(endless.overflowed());
}

namespace {

const QString kPeer = QStringLiteral(MIVEL_SSE_PEER_DIR);

bool peerInstalled()
{
    return QFile::exists(kPeer + QStringLiteral("/node_modules/eventsource-parser/package.json"));
}

// eventsource-parser's events for the bytes. It names an event's id only when the event had an
// "id" field; such events carry an empty lastEventId here and are compared without it.
Events theirs(QByteArray bytes)
{
    // eventsource-parser holds a CR at the very end back, waiting for a LF that may follow; a LF
    // there means the same line end, and lets it see that line.
    if (bytes.endsWith('\r'))
        bytes += '\n';
    TempFolder dir;
    const QString file = dir.write(QStringLiteral("stream.sse"), bytes);
    QProcess node;
    node.start(QStringLiteral("node"), {kPeer + QStringLiteral("/sseevents.mjs"), file, QStringLiteral("3")});
    if (!node.waitForFinished(20000) || node.exitCode() != 0) {
        ADD_FAILURE() << "node failed: " << node.readAllStandardError().toStdString();
        return {};
    }
    Events out;
    for (const QJsonValue &v : QJsonDocument::fromJson(node.readAllStandardOutput()).array()) {
        const QJsonObject o = v.toObject();
        ServerSentEvent e = ev(o.value(u"data").toString(), o.value(u"type").toString(), o.value(u"id").toString());
        if (o.value(u"id").isNull())
            e.lastEventId = QStringLiteral("\x01"); // not told
        out << e;
    }
    return out;
}

// The same events; ids compared where the peer told them.
bool sameAsPeer(const Events &mine, const Events &peer)
{
    if (mine.size() != peer.size())
        return false;
    for (qsizetype i = 0; i < mine.size(); ++i) {
        if (mine[i].type != peer[i].type || mine[i].data != peer[i].data)
            return false;
        if (peer[i].lastEventId != QLatin1String("\x01") && peer[i].lastEventId != mine[i].lastEventId)
            return false;
    }
    return true;
}

} // namespace

TEST(EventStreamPeer, TheTableReadsAsAnIndependentParserReadsIt)
{
    if (!peerInstalled())
        GTEST_FAIL() << "eventsource-parser is not installed (ninja sse-peer)";
    for (const Case &c : cases()) {
        const Events mine = read(c.stream, 7);
        EXPECT_TRUE(sameAsPeer(mine, theirs(c.stream))) << c.what << ": " << show(mine);
    }
}

TEST(EventStreamPeer, RecordedEngineAnswersReadTheSame)
{
    if (!peerInstalled())
        GTEST_FAIL() << "eventsource-parser is not installed (ninja sse-peer)";
    const QStringList fixtures = QDir(mivel::test::fixturePath(QStringLiteral("engines"))).entryList({QStringLiteral("*.sse")});
    ASSERT_GE(fixtures.size(), 4);
    for (const QString &name : fixtures) {
        const QByteArray bytes = mivel::test::readFixture(QStringLiteral("engines/") + name);
        for (const QByteArray &variant : {bytes, QByteArray(bytes).replace("\n", "\r\n"), QByteArray(bytes).replace("\n", "\r")}) {
            const Events mine = read(variant, 7);
            EXPECT_FALSE(mine.isEmpty()) << name.toStdString();
            EXPECT_TRUE(sameAsPeer(mine, theirs(variant))) << name.toStdString();
        }
    }
}
