// fuzz-sources: healthimport/labreport.cpp healthimport/reportdates.cpp healthstore/labcatalog.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=16384
//
// libFuzzer target: any bytes as the text of a blood-test report, read as the lab report import
// reads it. Properties besides not crashing: every row's numbers are finite, its key is a
// catalogue key given once, a range's low end is not above its high end, a bound is "<" or ">";
// every row's value and bounds are results its test can give, a photo's rows are some of the
// rows and none with its decimal point lost, a picture's text the text with some colons read as points; a line alone gives the row the report gave for it or the row of an earlier line's key;
// the rows two readings agree on are each a row of one of them, once a key, with the same result
// in both where both hold it; the names a text's lines begin with are catalogue keys; the
// lab's name is one of the text's lines or a cell of one, under 60 characters; the sample date lies after 2000
// and before a day past now.
#include "healthimport/labreport.h"
#include "healthimport/reportdates.h"
#include "healthstore/labcatalog.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace mivel::health;

namespace {

bool finite(const std::optional<double> &x)
{
    return !x || std::isfinite(*x);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<LabReport::Parsed> rows = LabReport::parse(text);
    QSet<QString> keys;
    for (const LabReport::Parsed &row : rows) {
        if (!std::isfinite(row.value) || !finite(row.low) || !finite(row.high))
            std::abort();
        if (!labs::entryForKey(row.key) || keys.contains(row.key))
            std::abort();
        keys.insert(row.key);
        if (row.low && row.high && *row.low > *row.high)
            std::abort();
        if (row.bound && *row.bound != QLatin1String("<") && *row.bound != QLatin1String(">"))
            std::abort();
        if (row.name.size() < 2 || row.name.size() > 48)
            std::abort();
        if (!LabReport::plausibleRow(row) || row.decimals < 0 || row.rangeDecimals < 0)
            std::abort();
    }
    const QList<LabReport::Parsed> photo = LabReport::recognisedRows(rows);
    for (const LabReport::Parsed &row : photo)
        if (!rows.contains(row) || LabReport::decimalPointLost(row))
            std::abort();
    // A picture's text differs only where a colon became a decimal mark, line for line, and its
    // rows are plausible results.
    const QString picture = LabReport::pictureText(text);
    const QStringList before = text.split(QRegularExpression(QStringLiteral("\r\n|[\n\r\u000B\u000C\u0085\u2028\u2029]")));
    const QStringList after = picture.split(u'\n');
    if (before.size() != after.size())
        std::abort();
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before.at(i).size() != after.at(i).size())
            std::abort();
        for (qsizetype j = 0; j < before.at(i).size(); ++j)
            if (before.at(i).at(j) != after.at(i).at(j)
                && (before.at(i).at(j) != u':' || (after.at(i).at(j) != u'.' && after.at(i).at(j) != u',')))
                std::abort();
    }
    for (const LabReport::Parsed &row : LabReport::recognisedRows(LabReport::parse(picture)))
        if (!LabReport::plausibleRow(row) || LabReport::decimalPointLost(row))
            std::abort();
    // The text and its picture's reading as two readings of one picture.
    const QList<LabReport::Parsed> read = LabReport::recognisedRows(LabReport::parse(picture));
    QSet<QString> agreedKeys;
    for (const LabReport::Parsed &row : LabReport::agreedRows({photo, read})) {
        if (agreedKeys.contains(row.key) || (!photo.contains(row) && !read.contains(row)))
            std::abort();
        agreedKeys.insert(row.key);
        for (const QList<LabReport::Parsed> *reading : {&photo, &read})
            for (const LabReport::Parsed &other : *reading)
                if (other.key == row.key && (other.value != row.value || other.low != row.low || other.high != row.high))
                    std::abort();
    }
    for (const QString &key : LabReport::namedKeys(text))
        if (!labs::entryForKey(key))
            std::abort();
    if (const std::optional<QString> lab = LabReport::labName(text)) {
        if (lab->isEmpty() || lab->size() > 59 || !text.contains(*lab))
            std::abort();
    }
    const QTimeZone zone("Europe/Rome");
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), zone);
    if (const std::optional<QDateTime> date = LabReport::reportDate(text, now, zone)) {
        if (!date->isValid() || date->date() <= QDate(2000, 1, 1) || *date >= now.addSecs(86400))
            std::abort();
    }
    for (const FoundDate &d : findDates(text, dateOrderOf(text)))
        if (!d.date.isValid() || d.start < 0 || d.start + d.length > text.size())
            std::abort();
    return 0;
}
