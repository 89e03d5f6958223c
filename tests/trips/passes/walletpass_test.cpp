// Wallet passes made with Python's zipfile: the barcode's boarding pass text, the display
// fields, the relevant date, and archives that are no pass (a Word document, a zip bomb, a
// directory that lies about sizes, too many entries).
#include "trips/passes/walletpass.h"

#include "support/testenv.h"
#include "support/zone.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimeZone>

#include <ctime>

using namespace mivel;

namespace {

class WalletPass : public test::InRome
{
protected:
    // An archive made by makezip.py.
    QByteArray zip(const char *kind, const QByteArray &passJSON = "{}")
    {
        const QString json = m_folder.write("pass-source.json", passJSON);
        const QString out = m_folder.file(QStringLiteral("out-%1.zip").arg(++m_made));
        QProcess python;
        python.start("python3", {QStringLiteral(MIVEL_PASSES_TESTS "/makezip.py"), kind, out, json});
        EXPECT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        QFile file(out);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    test::TempFolder m_folder;
    int m_made = 0;
};

const QDateTime kNow(QDate(2026, 2, 1), QTime(8, 0), QTimeZone("Europe/Rome"));
const QByteArray kBcbp = "M1DOE/JOHN MR         EABC123 FRAJFKLH 0400 045Y012A0025 100";

QByteArray passText(const QJsonObject &object)
{
    return QJsonDocument(object).toJson();
}

QJsonObject field(const char *key, const QJsonValue &value)
{
    return QJsonObject{{"key", key}, {"value", value}};
}

QJsonObject fieldsPass(const QJsonValue &relevant = QJsonValue::Undefined)
{
    QJsonObject pass{
        {"barcodes", QJsonArray{QJsonObject{{"message", "ABC123"}, {"format", "PKBarcodeFormatQR"}}}},
        {"boardingPass",
         QJsonObject{{"headerFields", QJsonArray{field("flightNumber", "LH400")}},
                     {"primaryFields", QJsonArray{field("origin", "FRA"), field("destination", "JFK")}},
                     {"secondaryFields", QJsonArray{field("passengerName", "JOHN DOE")}},
                     {"auxiliaryFields", QJsonArray{field("seat", "12A")}}}}};
    if (!relevant.isUndefined())
        pass.insert("relevantDate", relevant);
    return pass;
}

} // namespace

TEST_F(WalletPass, ABoardingPassTextInTheBarcodeMakesThePass)
{
    const QJsonObject pass{{"barcodes", QJsonArray{QJsonObject{{"message", QString::fromLatin1(kBcbp)},
                                                               {"format", "PKBarcodeFormatPDF417"}}}},
                           {"relevantDate", "2026-02-14T09:40:00+01:00"}};
    const auto read = BoardingPass::fromWalletPass(zip("pass", passText(pass)), kNow);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->flight, QStringLiteral("LH 400"));
    EXPECT_EQ(read->departs, QDateTime(QDate(2026, 2, 14), QTime(9, 40), QTimeZone("Europe/Rome")));
    EXPECT_EQ(read->format, BoardingPass::Format::Pdf417);
    EXPECT_FALSE(read->wallet);
    // the id keeps the flight day of the barcode, as a PDF of the same pass gives it
    EXPECT_EQ(read->id, BoardingPass::fromBarcode(QString::fromLatin1(kBcbp), BoardingPass::Format::Pdf417, kNow, kNow)->id);

    QJsonObject undated = pass;
    undated.remove("relevantDate");
    const auto placed = BoardingPass::fromWalletPass(zip("pass", passText(undated)), kNow);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->departs, QDate(2026, 2, 14).startOfDay());
}

TEST_F(WalletPass, WithoutABoardingPassTextTheDisplayFieldsMakeIt)
{
    const auto read = BoardingPass::fromWalletPass(zip("pass", passText(fieldsPass("2026-02-14T08:40:00Z"))), kNow);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->flight, QStringLiteral("LH400"));
    EXPECT_EQ(read->from, QStringLiteral("FRA"));
    EXPECT_EQ(read->to, QStringLiteral("JFK"));
    EXPECT_EQ(read->passenger, QStringLiteral("JOHN DOE"));
    EXPECT_EQ(read->seat, QStringLiteral("12A"));
    EXPECT_EQ(read->format, BoardingPass::Format::Qr);
    EXPECT_EQ(read->code, QStringLiteral("ABC123"));
    EXPECT_EQ(read->departs, QDateTime(QDate(2026, 2, 14), QTime(8, 40), QTimeZone::utc()));
    EXPECT_EQ(read->found, kNow);
    EXPECT_EQ(read->id, BoardingPass::makeID("LH400", QDate(2026, 2, 14), "JOHN DOE"));

    // not RFC 3339: no relevant date
    for (const char *bad : {"2026-02-14T09:40+01:00", "2026-02-14 09:40:00Z", "2026-02-30T09:40:00Z", "tomorrow"}) {
        const auto undated = BoardingPass::fromWalletPass(zip("pass", passText(fieldsPass(bad))), kNow);
        ASSERT_TRUE(undated) << bad;
        EXPECT_FALSE(undated->departs) << bad;
        EXPECT_EQ(undated->id, BoardingPass::makeID("LH400", std::nullopt, "JOHN DOE"));
    }
}

TEST_F(WalletPass, FieldLookupFollowsKeysInOrder)
{
    const QJsonArray fields{QJsonObject{{"key", "displayName"}}, field("passengerName", "JOHN DOE")};
    // a "name" without a value met first stops the lookup
    EXPECT_FALSE(walletFieldValue({"passenger", "name"}, fields));
    EXPECT_EQ(walletFieldValue({"seat"}, QJsonArray{field("SEAT_1", 12)}), QStringLiteral("12"));
    EXPECT_EQ(walletFieldValue({"seat"}, QJsonArray{field("siege", 1.5)}), std::nullopt);
    EXPECT_EQ(walletFieldValue({"siège"}, QJsonArray{field("SIÈGE", 1.5)}), QStringLiteral("1.5"));

    // "Fra" and "FRAN" are no airport codes
    QJsonObject pass = fieldsPass();
    QJsonObject style = pass["boardingPass"].toObject();
    style["primaryFields"] = QJsonArray{field("origin", "Fra"), field("via", "FRAN"), field("o", 7), field("d", "MUC")};
    pass["boardingPass"] = style;
    const auto read = BoardingPass::fromWalletPass(zip("pass", passText(pass)), kNow);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->from, QStringLiteral("MUC"));
    EXPECT_EQ(read->to, QString());
}

TEST_F(WalletPass, FormatsOutsideTheTableArePdf417)
{
    for (const char *format : {"PKBarcodeFormatPDF417", "PKBarcodeFormatEAN", ""}) {
        QJsonObject pass = fieldsPass();
        pass["barcodes"] = QJsonArray{QJsonObject{{"message", "ABC123"}, {"format", format}}};
        const auto read = BoardingPass::fromWalletPass(zip("pass", passText(pass)), kNow);
        ASSERT_TRUE(read) << format;
        EXPECT_EQ(read->format, BoardingPass::Format::Pdf417) << format;
    }
    // the older single "barcode" when "barcodes" is empty
    QJsonObject older = fieldsPass();
    older["barcodes"] = QJsonArray{};
    older["barcode"] = QJsonObject{{"message", "XYZ"}, {"format", "PKBarcodeFormatAztec"}};
    const auto read = BoardingPass::fromWalletPass(zip("pass", passText(older)), kNow);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->format, BoardingPass::Format::Aztec);
    EXPECT_EQ(read->code, QStringLiteral("XYZ"));
}

TEST_F(WalletPass, ArchivesThatAreNoPassGiveNone)
{
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    QJsonObject noBarcode = fieldsPass();
    noBarcode.remove("barcodes");
    QJsonObject emptyMessage = fieldsPass();
    emptyMessage["barcodes"] = QJsonArray{QJsonObject{{"message", ""}}};
    QJsonObject noStyle = fieldsPass();
    noStyle.remove("boardingPass");
    const Case cases[] = {
        {"a Word document", zip("docx")},
        {"a zip bomb", zip("bomb")},
        {"a directory that lies about the size", zip("lying")},
        {"pass.json only in a folder", zip("nested", passText(fieldsPass()))},
        {"too many entries", zip("many", passText(fieldsPass()))},
        {"not PK", QByteArray("%PDF-1.4 ") + zip("pass", passText(fieldsPass()))},
        {"cut short", zip("pass", passText(fieldsPass())).left(60)},
        {"pass.json no object", zip("pass", "[1,2]")},
        {"no barcode", zip("pass", passText(noBarcode))},
        {"an empty message", zip("pass", passText(emptyMessage))},
        {"no boarding pass style", zip("pass", passText(noStyle))},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(BoardingPass::fromWalletPass(c.bytes, kNow)) << c.what;
    EXPECT_FALSE(unzipPassJSON(cases[1].bytes));
    EXPECT_FALSE(unzipPassJSON(cases[2].bytes));
    // the same pass with its entries in order is read
    EXPECT_TRUE(unzipPassJSON(zip("pass", passText(fieldsPass()))));
}

TEST_F(WalletPass, TheDayIsTheOneThePassWritesWhateverTheComputersZone)
{
    // an evening flight from New York, read on a computer in Rome (where it is the next morning)
    const auto read = BoardingPass::fromWalletPass(zip("pass", passText(fieldsPass("2026-02-14T23:30:00-05:00"))), kNow);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->day, QStringLiteral("20260214"));
    EXPECT_EQ(read->flightDay(), QDate(2026, 2, 14));
    EXPECT_EQ(read->id, BoardingPass::makeID("LH400", QDate(2026, 2, 14), "JOHN DOE"));
    EXPECT_EQ(writtenDay("2026-02-14T23:30:00-05:00"), QDate(2026, 2, 14));
    EXPECT_EQ(writtenDay("2026-02-14T23:30:00"), std::nullopt);
}

TEST_F(WalletPass, ASeatFieldThatIsNoSeatIsLeftOut)
{
    for (const char *bad : {"12A\nGate 4", "<b>12A</b>", "12\u202EA", "seat twelve"}) {
        QJsonObject pass = fieldsPass();
        QJsonObject style = pass["boardingPass"].toObject();
        style["auxiliaryFields"] = QJsonArray{field("seat", bad)};
        pass["boardingPass"] = style;
        const auto read = BoardingPass::fromWalletPass(zip("pass", passText(pass)), kNow);
        ASSERT_TRUE(read) << bad;
        EXPECT_EQ(read->seat, std::nullopt) << bad;
    }
}
