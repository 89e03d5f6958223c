// Photos from the phone: only pictures are kept, the format read from the bytes whatever the
// name, a large one kept as a JPEG of at most 2048 pixels a side, privately; a receipt is booked
// once however often its photo comes, a paper the router files answers with its notice, and a
// photo nothing files goes to the agent.
#include "requests_support.h"

#include "phone/requests/photos.h"

#include <QBuffer>
#include <QDataStream>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace mivel;
using namespace mivel::phone;

namespace {

QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(5);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    return image;
}

// A BMP header that claims a picture of `width` × `height` and holds none of it.
QByteArray claimedBmp(qint32 width, qint32 height)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(54 + 16) << quint32(0) << quint32(54);
    out << quint32(40) << width << height << quint16(1) << quint16(24) << quint32(0) << quint32(16) << qint32(2835)
        << qint32(2835) << quint32(0) << quint32(0);
    bytes.append(16, '\0');
    return bytes;
}

int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

MailSense::Reading receipt(double amount)
{
    MailSense::Reading r;
    r.kind = QStringLiteral("receipt");
    r.amount = amount;
    r.currency = QStringLiteral("EUR");
    r.merchant = QStringLiteral("Trattoria Roma");
    r.category = QStringLiteral("eatingOut");
    return r;
}

struct Reader {
    QString text = QStringLiteral("TRATTORIA ROMA\nTOTALE EUR 12,50");
    QList<MailSense::Reading> readings;
    QList<MailItem> read;
    QList<FileReading> routed;
    std::optional<FileRouteOutcome> outcome;

    void into(PhoneRequests::Stores &s)
    {
        s.documentText = [this](QString) -> QCoro::Task<QString> { return answer(text); };
        s.readNow = [this](MailItem item, QDateTime) -> QCoro::Task<std::optional<QList<MailSense::Reading>>> {
            read << item;
            return readings_(readings);
        };
        s.routeReading = [this](FileReading reading) -> QCoro::Task<std::optional<FileRouteOutcome>> {
            routed << reading;
            return route(outcome);
        };
    }
    static QCoro::Task<QString> answer(QString t) { co_return t; }
    static QCoro::Task<std::optional<QList<MailSense::Reading>>> readings_(QList<MailSense::Reading> r) { co_return r; }
    static QCoro::Task<std::optional<FileRouteOutcome>> route(std::optional<FileRouteOutcome> o) { co_return o; }
};

} // namespace

TEST(PhonePhotos, OnlyPicturesAreKeptAndLargeOnesBecomeAJpegOfAtMost2048Pixels)
{
    QTemporaryDir dir;
    const QString inbox = dir.filePath(QStringLiteral("phone-inbox"));

    const QByteArray png = encoded(noise(40, 30), "png");
    const std::expected<KeptPhoto, QString> small = keepPhoto(png, inbox);
    ASSERT_TRUE(small) << small.error().toStdString();
    EXPECT_TRUE(small->path.endsWith(QStringLiteral(".jpg")));
    QFile kept(small->path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), png) << "a small photo is kept as sent, whatever its name says";
    EXPECT_EQ(modeOf(small->path), 0600);
    EXPECT_EQ(modeOf(inbox), 0700);
    EXPECT_EQ(small->digest.size(), 64);

    const QByteArray large = encoded(noise(2600, 1300), "png");
    ASSERT_GT(large.size(), kKeptPhotoBytes);
    const std::expected<KeptPhoto, QString> big = keepPhoto(large, inbox);
    ASSERT_TRUE(big);
    QImageReader reader(big->path);
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(2048, 1024));
    EXPECT_LE(QFileInfo(big->path).size(), kKeptPhotoBytes * 4);

    struct Refused {
        const char *name;
        QByteArray bytes;
    };
    const QList<Refused> refused{
        {"text", QByteArray("TOTAL 12.50 EUR\n")},
        {"a drawing that may read other files", QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg"><image href="/etc/passwd"/></svg>)")},
        {"a picture claiming 30000 × 30000 pixels", claimedBmp(30000, 30000)},
        {"nothing", QByteArray()},
    };
    for (const Refused &r : refused)
        EXPECT_FALSE(keepPhoto(r.bytes, inbox)) << r.name;
    EXPECT_EQ(QDir(inbox).entryList(QDir::Files).size(), 2) << "nothing refused is left behind";
    EXPECT_TRUE(looksLikeHeif(QByteArray("\0\0\0\x18" "ftypheic", 12)));
    EXPECT_FALSE(looksLikeHeif(QByteArray("\0\0\0\x18" "ftypisom", 12)));
}

TEST(PhonePhotos, AReceiptSentAgainIsBookedOnce)
{
    fixture::Stores f;
    f.settings.setValue(QStringLiteral("life.region"), QStringLiteral("IT"));
    Reader reader;
    reader.readings = {receipt(12.5)};
    PhoneRequests::Stores stores = f.stores();
    reader.into(stores);
    PhoneRequests requests(stores);
    fixture::Session session;
    const QByteArray photo = encoded(noise(64, 48), "jpeg", 90);

    for (int round = 0; round < 2; ++round) {
        const QUuid id = QUuid::createUuid(); // sent again as a new photo, not a repeated request
        ASSERT_TRUE(mivel::test::await(requests.handler()(request::Photo{id, photo}, session.computer, QUuid::createUuid())));
        const QList<LinkEvent> events = session.events();
        ASSERT_EQ(events.size(), 2) << round;
        const auto *card = events[0].as<event::Card>();
        ASSERT_TRUE(card) << round;
        EXPECT_EQ(card->id.value, id);
        EXPECT_EQ(card->symbol, QStringLiteral("receipt.fill"));
        EXPECT_EQ(card->title, merchantName(QStringLiteral("Trattoria Roma")) + QStringLiteral(" · ")
                                   + moneyString(-12.5, QStringLiteral("EUR"), QStringLiteral("IT")));
        EXPECT_EQ(card->detail, round == 0 ? QStringLiteral("Added to Money · Eating out") : QStringLiteral("Already in Money · Eating out"));
        ASSERT_TRUE(events[1].as<event::Finished>());
        EXPECT_EQ(events[1].as<event::Finished>()->error, std::nullopt);
    }
    const QList<Expense> booked = f.ledger.stored();
    ASSERT_EQ(booked.size(), 1);
    EXPECT_DOUBLE_EQ(booked.first().amount, -12.5);
    EXPECT_EQ(booked.first().currency, QStringLiteral("EUR"));
    EXPECT_EQ(booked.first().source, std::optional<QString>(QStringLiteral("Phone")));
    EXPECT_TRUE(booked.first().ref->startsWith(QStringLiteral("receipt:")));
    ASSERT_EQ(reader.read.size(), 2);
    EXPECT_EQ(reader.read.first().subject, QStringLiteral("Photo"));
    EXPECT_EQ(reader.read.first().body, reader.text);
}

namespace {

QCoro::Task<std::expected<std::variant<food::Meal, food::NotFood>, QString>> nothingEaten()
{
    co_return std::variant<food::Meal, food::NotFood>{food::NotFood{QStringLiteral("a receipt")}};
}

} // namespace

TEST(PhonePhotos, AReceiptInACurrencyNothingNamesIsNeitherBookedNorTakenForAMeal)
{
    fixture::Stores f;
    f.settings.setValue(QStringLiteral("life.region"), QStringLiteral("IT"));
    Reader reader;
    MailSense::Reading odd = receipt(12.5);
    odd.currency = QStringLiteral("zorkmids");
    reader.readings = {odd};
    PhoneRequests::Stores stores = f.stores();
    reader.into(stores);
    int mealReads = 0;
    stores.readMealPhoto = [&mealReads](QString) {
        ++mealReads;
        return nothingEaten();
    };
    PhoneRequests requests(stores);
    fixture::Session session;

    ASSERT_TRUE(mivel::test::await(requests.handler()(request::Photo{QUuid::createUuid(), encoded(noise(64, 48), "jpeg", 90)},
                                                      session.computer, QUuid::createUuid())));
    const QList<LinkEvent> events = session.events();
    ASSERT_EQ(events.size(), 1);
    ASSERT_TRUE(events[0].as<event::Finished>());
    EXPECT_EQ(events[0].as<event::Finished>()->error,
              std::optional<QString>(QStringLiteral("That receipt's currency (zorkmids) isn't one this computer knows, so it "
                                                    "wasn't added to Money.")));
    EXPECT_TRUE(f.ledger.stored().isEmpty());
    EXPECT_EQ(mealReads, 0) << "a receipt is not read as something eaten";
    EXPECT_TRUE(reader.routed.isEmpty());
}

TEST(PhonePhotos, APaperIsFiledAndWhatNothingFilesIsNotCalledDone)
{
    fixture::Stores f;
    Reader reader;
    MailSense::Reading bill;
    bill.kind = QStringLiteral("bill");
    bill.payee = QStringLiteral("Enel");
    MailSense::Reading ad;
    ad.kind = QStringLiteral("ad");
    MailSense::Reading unsure = receipt(9);
    unsure.certainty = QStringLiteral("no");
    reader.readings = {ad, unsure, bill};
    reader.outcome = FileOutcome::Bill{QStringLiteral("Enel · €84.20 due 3 Apr")};
    PhoneRequests::Stores stores = f.stores();
    reader.into(stores);
    PhoneRequests requests(stores);
    fixture::Session session;
    const QByteArray photo = encoded(noise(64, 48), "png");

    ASSERT_TRUE(mivel::test::await(requests.handler()(request::Photo{QUuid::createUuid(), photo}, session.computer, QUuid::createUuid())));
    QList<LinkEvent> events = session.events();
    ASSERT_EQ(events.size(), 2);
    ASSERT_TRUE(events[0].as<event::Card>());
    EXPECT_EQ(events[0].as<event::Card>()->symbol, QStringLiteral("bolt.fill"));
    EXPECT_FALSE(events[0].as<event::Card>()->title.isEmpty());
    ASSERT_EQ(reader.routed.size(), 1) << "the ad and the unsure receipt are not acted on";
    EXPECT_EQ(reader.routed.first().reading.kind, QStringLiteral("bill"));
    EXPECT_TRUE(f.ledger.stored().isEmpty());

    // Nothing files it and no agent is here to look: the phone hears so.
    reader.outcome = FileOutcome::Nothing{};
    const QUuid id = QUuid::createUuid();
    ASSERT_TRUE(mivel::test::await(requests.handler()(request::Photo{id, photo}, session.computer, QUuid::createUuid())));
    events = session.events();
    ASSERT_EQ(events.size(), 1);
    ASSERT_TRUE(events[0].as<event::Finished>());
    EXPECT_TRUE(events[0].as<event::Finished>()->error);

    // The same request again: answered as before, nothing read again.
    const qsizetype reads = reader.read.size();
    ASSERT_TRUE(mivel::test::await(requests.handler()(request::Photo{id, photo}, session.computer, QUuid::createUuid())));
    events = session.events();
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(events[0].as<event::Finished>()->error);
    EXPECT_EQ(reader.read.size(), reads);

    // Not a picture: not kept, said so.
    ASSERT_TRUE(mivel::test::await(requests.handler()(request::Photo{QUuid::createUuid(), QByteArray("hello")}, session.computer,
                                               QUuid::createUuid())));
    events = session.events();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].as<event::Finished>()->error, std::optional<QString>(QStringLiteral("That isn't a picture this computer can read.")));
}
