#include "trips/passes/walletpass.h"

#include "app/graphemes.h"

#include <cmath>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QTimeZone>

#include <zip.h>

#include <memory>

namespace mivel {
namespace {

struct ArchiveCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

qsizetype characterCount(const QString &text)
{
    GraphemeFinder finder(text);
    qsizetype n = 0;
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

BoardingPass::Format formatOf(const QJsonValue &format)
{
    const QString text = format.toString();
    if (text == QLatin1String("PKBarcodeFormatAztec"))
        return BoardingPass::Format::Aztec;
    if (text == QLatin1String("PKBarcodeFormatQR"))
        return BoardingPass::Format::Qr;
    if (text == QLatin1String("PKBarcodeFormatCode128"))
        return BoardingPass::Format::Code128;
    return BoardingPass::Format::Pdf417;
}

// A field's value as text: a text unchanged, a number in its usual decimal form.
std::optional<QString> valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers within a double's exact range as integers; the range is checked before
        // the conversion (converting a larger one is undefined).
        if (std::abs(d) < 9e15 && d == std::trunc(d))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return std::nullopt;
}

QJsonArray objectsOf(const QJsonValue &value)
{
    if (!value.isArray())
        return {};
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array)
        if (!element.isObject())
            return {}; // not an array of objects: counts as empty
    return array;
}

} // namespace

std::optional<QByteArray> unzipPassJSON(const QByteArray &archive)
{
    if (archive.size() < 4 || archive.size() > kMaxWalletPassBytes || !archive.startsWith("PK"))
        return std::nullopt;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return std::nullopt;
    }
    std::unique_ptr<zip_t, ArchiveCloser> zip(zip_open_from_source(source, ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!zip) {
        zip_source_free(source);
        return std::nullopt;
    }
    const zip_int64_t entries = zip_get_num_entries(zip.get(), 0);
    if (entries < 1 || entries > kMaxWalletEntries)
        return std::nullopt;
    const zip_int64_t index = zip_name_locate(zip.get(), "pass.json", 0);
    if (index < 0)
        return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip.get(), zip_uint64_t(index), 0, &stat) != 0)
        return std::nullopt;
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(kMaxPassJsonBytes))
        return std::nullopt;
    if ((stat.valid & ZIP_STAT_COMP_SIZE) && stat.comp_size > zip_uint64_t(kMaxPassJsonBytes))
        return std::nullopt;
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(zip.get(), zip_uint64_t(index), 0));
    if (!file)
        return std::nullopt;
    // The sizes in the directory are the archive's word: the reading itself stops at the cap.
    QByteArray out;
    char buffer[16384];
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        if (out.size() + n > kMaxPassJsonBytes)
            return std::nullopt;
        out.append(buffer, qsizetype(n));
    }
    return out;
}

std::optional<QString> walletFieldValue(const QStringList &words, const QJsonArray &fields)
{
    for (const QJsonValue &element : fields) {
        const QJsonObject field = element.toObject();
        const QString key = field.value(QLatin1String("key")).toString().toLower();
        for (const QString &word : words) {
            if (!key.contains(word))
                continue;
            const QJsonValue value = field.value(QLatin1String("value"));
            return valueText(value);
        }
    }
    return std::nullopt;
}

std::optional<QDateTime> readInternetDateTime(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(?:([Zz])|([+-])(\d{2}):(\d{2}))$)"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt(), second = m.captured(6).toInt();
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    int offset = 0;
    if (m.captured(7).isEmpty()) {
        const int oh = m.captured(9).toInt(), om = m.captured(10).toInt();
        if (oh > 23 || om > 59)
            return std::nullopt;
        offset = (oh * 3600 + om * 60) * (m.captured(8) == QLatin1String("-") ? -1 : 1);
    }
    const QDateTime at(date, QTime(hour, minute, second), QTimeZone(offset));
    if (!at.isValid())
        return std::nullopt;
    return at.toUTC();
}

std::optional<QDate> writtenDay(const QString &text)
{
    if (!readInternetDateTime(text))
        return std::nullopt;
    const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

std::optional<BoardingPass> BoardingPass::fromWalletPass(const QByteArray &bytes, const QDateTime &now)
{
    if (!bytes.startsWith("PK"))
        return std::nullopt;
    const std::optional<QByteArray> passJSON = unzipPassJSON(bytes);
    if (!passJSON)
        return std::nullopt;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*passJSON, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject pass = document.object();

    QJsonObject barcode;
    const QJsonArray barcodes = objectsOf(pass.value(QLatin1String("barcodes")));
    if (!barcodes.isEmpty())
        barcode = barcodes.first().toObject();
    else if (pass.value(QLatin1String("barcode")).isObject())
        barcode = pass.value(QLatin1String("barcode")).toObject();
    else
        return std::nullopt;
    const QString message = barcode.value(QLatin1String("message")).toString();
    if (message.isEmpty())
        return std::nullopt;
    const Format format = formatOf(barcode.value(QLatin1String("format")));
    const QString relevantText = pass.value(QLatin1String("relevantDate")).toString();
    const std::optional<QDateTime> relevant = readInternetDateTime(relevantText);

    if (std::optional<BoardingPass> read = fromBarcode(message, format, relevant ? *relevant : now, now)) {
        if (relevant)
            read->departs = *relevant; // the exact time; the id keeps the barcode's day
        return read;
    }

    if (!pass.value(QLatin1String("boardingPass")).isObject())
        return std::nullopt;
    const QJsonObject style = pass.value(QLatin1String("boardingPass")).toObject();
    QJsonArray fields;
    for (const char *name : {"headerFields", "primaryFields", "secondaryFields", "auxiliaryFields"})
        for (const QJsonValue &field : objectsOf(style.value(QLatin1String(name))))
            fields.append(field);

    QStringList airports;
    for (const QJsonValue &field : objectsOf(style.value(QLatin1String("primaryFields")))) {
        const QJsonValue value = field.toObject().value(QLatin1String("value"));
        if (!value.isString())
            continue;
        const QString text = value.toString();
        if (characterCount(text) == 3 && text == text.toUpper())
            airports << text;
    }

    BoardingPass out;
    out.flight = walletFieldValue({QStringLiteral("flight"), QStringLiteral("volo"), QStringLiteral("vol"),
                                   QStringLiteral("vuelo"), QStringLiteral("flug")},
                                  fields)
                     .value_or(QString());
    out.from = airports.value(0);
    out.to = airports.value(1);
    out.departs = relevant;
    if (const std::optional<QString> seat = walletFieldValue(
            {QStringLiteral("seat"), QStringLiteral("posto"), QStringLiteral("siège"), QStringLiteral("asiento")}, fields))
        out.seat = checkedSeat(*seat);
    out.passenger = walletFieldValue({QStringLiteral("passenger"), QStringLiteral("name")}, fields);
    out.format = format;
    out.code = message;
    out.found = now;
    // the day as the pass writes it (the airport's), never the computer's zone
    const std::optional<QDate> day = writtenDay(relevantText);
    if (day)
        out.day = dayKey(day->year(), day->month(), day->day());
    out.id = makeID(out.flight, day, out.passenger.value_or(QString()));
    return out;
}

} // namespace mivel
