#include "phone/requests/photos.h"

#include "agent/engines/engineimages.h"

#include "app/hashing.h"
#include "app/privatestore.h"
#include "money/moneytext.h"
#include "phone/phonerequests.h"
#include "platform/heifpictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QUuid>

#include <cmath>

namespace mivel::phone {

namespace {

// The largest decoded picture, in megabytes (QImageReader's allocation limit).
constexpr int kAllocationLimitMB = 512;


QString notAPicture()
{
    return QStringLiteral("That isn't a picture this computer can read.");
}

} // namespace

bool looksLikeHeif(const QByteArray &bytes)
{
    if (bytes.size() < 12 || bytes.mid(4, 4) != "ftyp")
        return false;
    static const QList<QByteArray> brands{"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "avif"};
    return brands.contains(bytes.mid(8, 4));
}

std::expected<KeptPhoto, QString> keepPhoto(const QByteArray &bytes, const QString &inbox)
{
    // What the bytes are, from the bytes alone.
    QBuffer probe;
    probe.setData(bytes);
    probe.open(QIODevice::ReadOnly);
    QImageReader reader(&probe);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(kAllocationLimitMB);
    // Only the formats cameras and phones write; never a drawing format that reads outside files.
    static const QList<QByteArray> pictures{"jpeg", "jpg", "png", "webp", "gif", "bmp", "tiff", "tif"};
    const bool qtReads = reader.canRead() && pictures.contains(reader.format().toLower());
    const bool heif = !qtReads && looksLikeHeif(bytes);
    if (!qtReads && !heif)
        return std::unexpected(notAPicture());

    // Decoded once, here: what can't be decoded (a header with nothing behind it, a size past
    // the limits) is not a photo.
    QImage image;
    if (qtReads) {
        const QSize size = reader.size();
        if (!size.isValid())
            return std::unexpected(notAPicture());
        if (qint64(size.width()) * size.height() > kLargestPhotoPixels)
            return std::unexpected(QStringLiteral("That picture is too large to read here."));
        reader.setAutoTransform(true);
        if (std::max(size.width(), size.height()) > kKeptPhotoSide)
            reader.setScaledSize(size.scaled(kKeptPhotoSide, kKeptPhotoSide, Qt::KeepAspectRatio));
        image = reader.read();
        if (image.isNull())
            return std::unexpected(notAPicture());
    }

    QDir().mkpath(inbox);
    QFile::setPermissions(inbox, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    KeptPhoto kept;
    kept.path = inbox + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".jpg");
    kept.digest = hexString(sha256(bytes));
    if (!writeFileAtomically(kept.path, bytes, FileMode::OwnerOnly))
        return std::unexpected(QStringLiteral("Mivel couldn't keep the photo."));
    if (heif) {
        // A format the rest of the app can't open: a JPEG takes its place.
        std::expected<QImage, QString> read = readHeifPicture(kept.path);
        if (!read || qint64(read->width()) * read->height() > kLargestPhotoPixels) {
            QFile::remove(kept.path);
            return std::unexpected(read ? QStringLiteral("That picture is too large to read here.") : notAPicture());
        }
        image = std::move(*read);
    } else if (bytes.size() <= kKeptPhotoBytes) {
        return kept;
    }
    // Too large to keep as sent: the JPEG of at most kKeptPhotoSide a side; the photo as sent
    // stays when that can't be written.
    const QByteArray jpeg = jpegBytes(std::move(image), kKeptPhotoSide).value_or(QByteArray());
    if (!jpeg.isEmpty())
        (void)writeFileAtomically(kept.path, jpeg, FileMode::OwnerOnly);
    return kept;
}

MailItem photoMailItem(const QString &path, const QString &text, const QDateTime &now)
{
    MailItem item = fileMailItem(path, text, QStringLiteral("a photo from their phone"), now, now);
    item.header.subject = QStringLiteral("Photo");
    item.subject = item.header.subject;
    return item;
}

bool isUsableReading(const MailSense::Reading &reading)
{
    if (reading.certainty == QStringLiteral("no") || reading.owner == QStringLiteral("other"))
        return false;
    return reading.kind != QLatin1String("ad") && reading.kind != QLatin1String("other");
}

bool isBookableReceipt(const MailSense::Reading &reading)
{
    const bool receipt = reading.kind == QLatin1String("receipt") || reading.kind == QLatin1String("payment");
    const bool named = (reading.merchant && !reading.merchant->trimmed().isEmpty())
        || (reading.payee && !reading.payee->trimmed().isEmpty());
    return receipt && reading.amount && std::isfinite(*reading.amount) && named;
}

std::optional<Expense> receiptExpense(const MailSense::Reading &reading, const QString &digest, const QDateTime &now,
                                      const HomeRegion &home)
{
    if (!isBookableReceipt(reading))
        return std::nullopt;
    const QString currencyText = reading.currency.value_or(QString()).trimmed();
    QString currency;
    if (currencyText.isEmpty())
        currency = home.homeCurrency();
    else if (const std::optional<QString> code = currencyCode(currencyText, home.region))
        currency = *code;
    else
        return std::nullopt;
    const bool hasMerchant = reading.merchant && !reading.merchant->trimmed().isEmpty();
    Expense e;
    e.date = now;
    e.merchant = merchantName(hasMerchant ? reading.merchant->trimmed() : reading.payee->trimmed());
    e.amount = -std::fabs(*reading.amount);
    e.currency = currency;
    e.category = reading.category ? categoryFromRaw(*reading.category).value_or(ExpenseCategory::Other)
                                  : ExpenseCategory::Other;
    e.source = QStringLiteral("Phone");
    e.ref = QStringLiteral("receipt:") + digest;
    return e;
}

QString paperSymbol(const QString &kind)
{
    if (kind == QLatin1String("lab_report"))
        return QStringLiteral("drop.fill");
    if (kind == QLatin1String("booking"))
        return QStringLiteral("airplane");
    if (kind == QLatin1String("bill"))
        return QStringLiteral("bolt.fill");
    return QStringLiteral("doc.text.fill");
}

QString photoQuestion(const QString &path)
{
    return QStringLiteral("This photo came from my phone (") + path
        + QStringLiteral("). Say in one or two sentences what it shows and whether there is anything I should do "
                         "about it.");
}

QString mealQuestion(const QString &path)
{
    return QStringLiteral("This is a photo of something I ate (") + path
        + QStringLiteral("). Look at it, name each food and estimate its portion in grams, then its calories, protein, "
                         "carbs, fat, fiber, sugar and sodium, and log it with log_meal (photo: that path). Then say in "
                         "one or two sentences what stands out for today, against my goals \u2014 and my blood work or "
                         "recovery if it matters (lab_history, health_today).");
}

} // namespace mivel::phone
