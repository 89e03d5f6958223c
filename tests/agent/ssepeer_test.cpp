// Our server-sent-event reading checked against an independent parser (npm eventsource-parser,
// installed by `ninja sse-peer`): the recorded streams give the same payloads, and the places
// where our rules deliberately differ are pinned down.
#include "agent/engines/sse.h"

#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::TempFolder;

namespace {

const QString kPeer = QStringLiteral(MIVEL_SSE_PEER_DIR);

bool peerInstalled()
{
    return QFile::exists(kPeer + QStringLiteral("/node_modules/eventsource-parser/package.json"));
}

// Our payloads for the bytes, fed in pieces, up to "[DONE]".
QStringList ours(const QByteArray &bytes, qsizetype piece = 7)
{
    NewlineLines lines;
    QStringList out;
    QString payload;
    auto drain = [&]() -> bool {
        while (auto line = lines.nextBytes()) {
            switch (sseLine(*line, &payload)) {
            case SseLineKind::Done:
                return false;
            case SseLineKind::Payload:
                out << payload;
                break;
            case SseLineKind::Other:
                break;
            }
        }
        return true;
    };
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        lines.append(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
        if (!drain())
            return out;
    }
    lines.finish();
    drain();
    return out;
}

// eventsource-parser's event data for the bytes, up to "[DONE]".
QStringList theirs(const QByteArray &bytes)
{
    TempFolder dir;
    const QString file = dir.write(QStringLiteral("stream.sse"), bytes);
    QProcess node;
    node.start(QStringLiteral("node"), {kPeer + QStringLiteral("/ssepayloads.mjs"), file, QStringLiteral("7")});
    if (!node.waitForFinished(20000) || node.exitCode() != 0) {
        ADD_FAILURE() << "node failed: " << node.readAllStandardError().toStdString();
        return {};
    }
    QStringList out;
    for (const QJsonValue &v : QJsonDocument::fromJson(node.readAllStandardOutput()).array()) {
        if (v.toString() == QLatin1String("[DONE]"))
            break;
        out << v.toString();
    }
    return out;
}

} // namespace

TEST(SsePeer, RecordedStreamsGiveTheSamePayloads)
{
    if (!peerInstalled())
        GTEST_SKIP() << "eventsource-parser is not installed (ninja sse-peer)";
    const QStringList fixtures = QDir(mivel::test::fixturePath(QStringLiteral("engines"))).entryList({QStringLiteral("*.sse")});
    ASSERT_GE(fixtures.size(), 4);
    for (const QString &name : fixtures) {
        const QByteArray bytes = mivel::test::readFixture(QStringLiteral("engines/") + name);
        for (const QByteArray &variant : {bytes, QByteArray(bytes).replace("\n", "\r\n")}) {
            const QStringList mine = ours(variant);
            EXPECT_FALSE(mine.isEmpty()) << name.toStdString();
            EXPECT_EQ(mine, theirs(variant)) << name.toStdString();
        }
    }
}

TEST(SsePeer, WhereOurRulesDiffer)
{
    if (!peerInstalled())
        GTEST_SKIP() << "eventsource-parser is not installed (ninja sse-peer)";
    // Data lines are never joined: each is a payload of its own.
    const QByteArray multiLine = "data: {\"a\":1}\ndata: {\"b\":2}\n\n";
    EXPECT_EQ(ours(multiLine), (QStringList{"{\"a\":1}", "{\"b\":2}"}));
    EXPECT_EQ(theirs(multiLine), QStringList{"{\"a\":1}\n{\"b\":2}"});
    // Blanks and tabs are trimmed at both ends; the standard drops one leading space only.
    const QByteArray padded = "data: \t{}\t \n\n";
    EXPECT_EQ(ours(padded), QStringList{"{}"});
    EXPECT_EQ(theirs(padded), QStringList{"\t{}\t "});
    // A last data line without its blank line still counts.
    const QByteArray unterminated = "data: 1\n\ndata: 2";
    EXPECT_EQ(ours(unterminated), (QStringList{"1", "2"}));
    EXPECT_EQ(theirs(unterminated), QStringList{"1"});
}
