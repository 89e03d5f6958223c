// Boarding pass texts written by an independent encoder (npm "bcbp", pinned in bcbp-peer/):
// one to four legs, conditional items, frequent-flyer numbers, airline data and security data.
// Every leg it decodes must be the leg we read, and the pass our first leg.
#include "trips/passes/bcbp.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimeZone>

using namespace mivel;

namespace {

const QString kPeer = QStringLiteral(MIVEL_BCBP_PEER_DIR);

bool peerInstalled()
{
    return QFile::exists(kPeer + QStringLiteral("/node_modules/bcbp/package.json"));
}

QString seatOf(QString seat)
{
    while (seat.startsWith(u'0'))
        seat.remove(0, 1);
    return seat;
}

} // namespace

TEST(BcbpPeer, ReadsEveryLegTheNpmEncoderWrites)
{
    if (!peerInstalled())
        GTEST_FAIL() << "bcbp is not installed (ninja bcbp-peer)";
    QProcess node;
    node.setWorkingDirectory(kPeer);
    node.start(QStringLiteral("node"), {kPeer + QStringLiteral("/passes.mjs")});
    ASSERT_TRUE(node.waitForFinished(60000));
    ASSERT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    const QList<QByteArray> lines = node.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 40);
    const QDateTime reference(QDate(2026, 6, 1), QTime(12, 0), QTimeZone::utc());
    int withVersion = 0;
    for (const QByteArray &line : lines) {
        const QJsonObject peer = QJsonDocument::fromJson(line).object();
        const QString text = peer["text"].toString();
        const auto mine = BarcodedBoardingPass::parse(text, reference);
        ASSERT_TRUE(mine) << text.toStdString();
        const QJsonArray legs = peer["legs"].toArray();
        ASSERT_EQ(mine->legs.size(), legs.size()) << text.toStdString();
        for (qsizetype i = 0; i < legs.size(); ++i) {
            const QJsonObject leg = legs[i].toObject();
            const BarcodedBoardingPass::Leg &read = mine->legs[i];
            EXPECT_EQ(read.from, leg["from"].toString()) << text.toStdString();
            EXPECT_EQ(read.to, leg["to"].toString());
            EXPECT_EQ(read.flight, leg["carrier"].toString() + u' ' + QString::number(leg["number"].toString().toInt()));
            EXPECT_EQ(read.dayOfYear, leg["day"].toInt()) << text.toStdString();
            EXPECT_EQ(read.seat, seatOf(leg["seat"].toString()));
        }
        EXPECT_EQ(mine->from, mine->legs[0].from);
        EXPECT_EQ(mine->flight, mine->legs[0].flight);
        if (text.contains(QLatin1String(">6"))) {
            EXPECT_EQ(mine->version, 6) << text.toStdString();
            ++withVersion;
        }
    }
    EXPECT_GT(withVersion, 10);
}
