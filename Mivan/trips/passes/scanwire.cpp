// The pass scan helper's answer, written by mivel-passscan and read by the app.
#include "trips/passes/barcodescan.h"

#include <QList>

namespace mivel {

QByteArray encodeScan(const BarcodeScan &scan)
{
    QByteArray out = "images " + QByteArray::number(scan.images) + "\ntimedout " + (scan.timedOut ? "1" : "0") + "\n";
    for (const ScannedBarcode &barcode : scan.barcodes)
        out += "code " + json::enumName(barcode.format).toLatin1() + ' ' + barcode.payload.toUtf8().toBase64() + '\n';
    return out;
}

std::optional<BarcodeScan> decodeScan(const QByteArray &answer)
{
    if (answer.size() > kMaxScanAnswer || !answer.endsWith('\n'))
        return std::nullopt;
    QList<QByteArray> lines = answer.split('\n');
    lines.removeLast();
    if (lines.size() < 2)
        return std::nullopt;
    BarcodeScan scan;
    bool ok = false;
    if (!lines[0].startsWith("images "))
        return std::nullopt;
    scan.images = lines[0].mid(7).toInt(&ok);
    if (!ok || scan.images < 0 || scan.images > kScanPages)
        return std::nullopt;
    if (lines[1] == "timedout 1")
        scan.timedOut = true;
    else if (lines[1] != "timedout 0")
        return std::nullopt;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QList<QByteArray> parts = lines[i].split(' ');
        if (parts.size() != 3 || parts[0] != "code")
            return std::nullopt;
        const std::optional<BoardingPass::Format> format =
            json::enumFromName<BoardingPass::Format>(QString::fromLatin1(parts[1]));
        const auto payload = QByteArray::fromBase64Encoding(parts[2], QByteArray::AbortOnBase64DecodingErrors);
        if (!format || !payload || payload.decoded.isEmpty())
            return std::nullopt;
        scan.barcodes << ScannedBarcode{*format, QString::fromUtf8(payload.decoded)};
    }
    return scan;
}

} // namespace mivel
