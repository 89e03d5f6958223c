#include "apps/readfile.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "agent/tools/toolcatalogue.h"
#include "app/childprocess.h"
#include "app/graphemes.h"
#include "platform/heifpictures.h"
#include "platform/pdftext.h"
#include "platform/textrecognizer.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace mivel {
namespace {

constexpr auto kOcrHeader = "Text in the image (OCR):\n";
constexpr std::chrono::seconds kConverterTime{60};

enum class Kind { Pdf, Document, Image, Text };

Kind kindOf(const QString &extension)
{
    static const QStringList documents{"doc", "docx", "rtf", "rtfd", "pages", "odt", "html", "webarchive"};
    static const QStringList images{"png", "jpg", "jpeg", "heic", "gif", "tiff", "bmp", "webp"};
    if (extension == QLatin1String("pdf"))
        return Kind::Pdf;
    if (documents.contains(extension))
        return Kind::Document;
    if (images.contains(extension))
        return Kind::Image;
    return Kind::Text;
}

QString megabytes(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(double(bytes) / 1e6, 0, 'f', bytes < 10'000'000 ? 1 : 0);
}

// A text kept up to a number of user-perceived characters while all of them are counted, so a
// long document is counted whole but held in memory only up to the cut.
class CutText
{
public:
    explicit CutText(qsizetype limit)
        : m_limit(limit)
    {
    }

    void append(const QString &piece)
    {
        if (m_kept < m_limit) {
            GraphemeFinder finder(piece);
            qsizetype end = 0;
            qsizetype counted = 0;
            while (m_kept + counted < m_limit) {
                const qsizetype next = finder.toNextBoundary();
                if (next <= 0)
                    break;
                end = next;
                ++counted;
            }
            m_text += piece.left(end);
            m_kept += counted;
            m_count += counted;
            if (end < piece.size())
                m_count += graphemes(QStringView(piece).mid(end));
            return;
        }
        m_count += graphemes(piece);
    }

    [[nodiscard]] const QString &text() const { return m_text; }
    [[nodiscard]] qsizetype count() const { return m_count; }
    [[nodiscard]] bool cut() const { return m_count > m_limit; }

    static qsizetype graphemes(QStringView text)
    {
        bool simple = true;
        for (QChar ch : text)
            if (ch.unicode() >= 0x80 || ch == QLatin1Char('\r')) {
                simple = false;
                break;
            }
        if (simple)
            return text.size();
        GraphemeFinder finder(text.toString());
        qsizetype count = 0;
        while (finder.toNextBoundary() > 0)
            ++count;
        return count;
    }

private:
    qsizetype m_limit;
    QString m_text;
    qsizetype m_kept = 0;
    qsizetype m_count = 0;
};

struct Read {
    QString text;
    qsizetype characters = 0;
    bool truncated = false;
};

Read whole(const QString &text, qsizetype limit)
{
    CutText cut(limit);
    cut.append(text);
    return {cut.text(), cut.count(), cut.cut()};
}

std::expected<Read, ToolError> readPdf(const QString &path, qsizetype limit)
{
    const std::expected<PdfPages, QString> document = readPdfPages(path, PdfLayout::Reading);
    if (!document)
        return std::unexpected(ToolError{document.error()});
    if (document->status != PdfPages::Status::Read)
        return std::unexpected(ToolError{QStringLiteral("Couldn't open the PDF.")});
    CutText cut(limit);
    bool first = true;
    for (qsizetype i = 0; i < document->pages.size(); ++i) {
        const QString &text = document->pages.at(i);
        if (text.isEmpty())
            continue;
        QString section = first ? QString() : QStringLiteral("\n");
        section += QStringLiteral("--- page %1 ---\n").arg(i + 1) + text;
        first = false;
        cut.append(section);
    }
    return Read{cut.text(), cut.count(), cut.cut()};
}

std::expected<Read, ToolError> readText(const QString &path, qsizetype limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(ToolError{QStringLiteral("Couldn't read the file.")});
    const QByteArray bytes = file.read(ReadFile::kLargestTextFile + 1);
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(ToolError{QStringLiteral("Couldn't read the file.")});
    if (bytes.size() > ReadFile::kLargestTextFile)
        return std::unexpected(ToolError{QStringLiteral("That file is too big to read; Mivel reads text files up to %1.")
                                             .arg(megabytes(ReadFile::kLargestTextFile))});
    if (QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 4000)).contains('\0'))
        return std::unexpected(ToolError{QStringLiteral("That's a binary file; there's no text to read.")});
    return whole(QString::fromUtf8(bytes), limit);
}

QImage loadPicture(const QString &path)
{
    QImageReader reader(path);
    reader.setAllocationLimit(ReadFile::kPictureMegabytes);
    reader.setAutoTransform(true);
    return reader.read();
}

QString recognized(std::shared_ptr<TextRecognizer> recognizer, const QImage &image)
{
    const auto text = recognizer->recognize(image);
    return text ? *text : QString();
}

// The converter and its arguments for a document, or why there is none.
std::expected<std::pair<QString, QStringList>, ToolError> converterFor(const QString &extension, const QString &path,
                                                                        const ReadFile::FindProgram &find)
{
    if (extension == QLatin1String("pages") || extension == QLatin1String("rtfd")
        || extension == QLatin1String("webarchive"))
        return std::unexpected(
            ToolError{QStringLiteral("Mivel can't read .%1 files on this computer: there's no converter for them. "
                                     "Export it as PDF or Word from the app that made it.")
                          .arg(extension)});
    if (extension == QLatin1String("doc")) {
        if (const QString catdoc = find(QStringLiteral("catdoc")); !catdoc.isEmpty())
            return std::pair{catdoc, QStringList{QStringLiteral("-d"), QStringLiteral("utf-8"), QStringLiteral("-w"), path}};
        if (const QString antiword = find(QStringLiteral("antiword")); !antiword.isEmpty())
            return std::pair{antiword, QStringList{QStringLiteral("-w"), QStringLiteral("0"), path}};
        return std::unexpected(ToolError{
            QStringLiteral("Couldn't read that document: reading .doc files needs catdoc or antiword installed.")});
    }
    const QString pandoc = find(QStringLiteral("pandoc"));
    if (pandoc.isEmpty())
        return std::unexpected(ToolError{QStringLiteral("Couldn't read that document: reading .%1 files needs pandoc "
                                                        "installed.")
                                             .arg(extension)});
    // The sandbox keeps pandoc from reading other files or the network while it converts.
    return std::pair{pandoc, QStringList{QStringLiteral("--sandbox"), QStringLiteral("--from"), extension,
                                         QStringLiteral("--to"), QStringLiteral("plain"), QStringLiteral("--wrap=none"),
                                         QStringLiteral("--"), path}};
}

QString defaultFind(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

} // namespace

ReadFile::ReadFile(std::shared_ptr<TextRecognizer> recognizer, FindProgram findProgram, QString home)
    : MivanTool(ToolCatalogue::traits(QStringLiteral("read_file"))
                    .value_or(ToolTraits{QStringLiteral("read_file"), QString(), Risk::Safe, false}))
    , m_recognizer(std::move(recognizer))
    , m_findProgram(findProgram ? std::move(findProgram) : FindProgram(&defaultFind))
    , m_home(home.isEmpty() ? QDir::homePath() : std::move(home))
    , m_secrets(m_home)
{
}

std::optional<SecretPlace> ReadFile::secretOf(const ToolArguments &arguments) const
{
    const auto given = stringArg(QStringLiteral("path"), arguments);
    if (!given)
        return std::nullopt;
    return m_secrets.placeOf(standardPath(*given, m_home));
}

std::expected<std::optional<ConfirmRequest>, ToolError> ReadFile::confirmation(const ToolArguments &arguments) const
{
    const std::optional<SecretPlace> place = secretOf(arguments);
    if (!place)
        return std::nullopt;
    const QString path = standardPath(*stringArg(QStringLiteral("path"), arguments), m_home);
    ConfirmRequest request;
    request.title = QStringLiteral("Read %1?").arg(QFileInfo(path).fileName());
    request.detail = QStringLiteral("It's in %1, which holds %2. What Mivel reads goes to the AI.")
                         .arg(place->shown, place->what);
    request.items << path;
    request.confirmLabel = QStringLiteral("Read");
    return request;
}

std::optional<QString> ReadFile::mustAskReason(const ToolArguments &arguments) const
{
    if (const std::optional<SecretPlace> place = secretOf(arguments))
        return SecretPlaces::reason(QStringLiteral("reads"), *place);
    return std::nullopt;
}

QJsonObject ReadFile::schema() const
{
    return objectSchema({{QStringLiteral("path"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}},
                         {QStringLiteral("max_characters"), QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}}}},
                        {QStringLiteral("path")});
}

QString ReadFile::standardPath(const QString &given, const QString &home)
{
    QString path = given;
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = home + path.mid(1);
    if (QDir::isRelativePath(path))
        path = home + QLatin1Char('/') + path;
    return QDir::cleanPath(path);
}

std::optional<QString> ReadFile::secretReason(const QString &path, const QString &home)
{
    if (const std::optional<SecretPlace> place = SecretPlaces(home).placeOf(path))
        return QStringLiteral("Mivel doesn't read %1: it holds %2.").arg(place->shown, place->what);
    return std::nullopt;
}

namespace {

// The page's slant as OCR gives a photo taken at an angle: the median rise per unit of width
// between each piece and its nearest neighbour to the right on the same row (a vertical gap under
// its height); 0 when no piece has one.
double slantOf(const QList<RecognizedLine> &pieces)
{
    QList<double> slopes;
    for (const RecognizedLine &a : pieces) {
        const RecognizedLine *next = nullptr;
        for (const RecognizedLine &b : pieces) {
            if (&a == &b || b.box.left() < a.box.right())
                continue;
            const double height = std::max(a.box.height(), b.box.height());
            if (std::abs(b.box.center().y() - a.box.center().y()) >= height)
                continue;
            if (!next || b.box.left() < next->box.left())
                next = &b;
        }
        if (next && next->box.center().x() > a.box.center().x())
            slopes << (next->box.center().y() - a.box.center().y()) / (next->box.center().x() - a.box.center().x());
    }
    if (slopes.isEmpty())
        return 0;
    std::sort(slopes.begin(), slopes.end());
    return std::clamp(slopes.at(slopes.size() / 2), -0.3, 0.3);
}

// How much of a box's height its width adds (a whole line recognised on a page at an angle has a
// box as tall as the line's rise across it): the least-squares slope of the heights over the
// widths, from 0 to 0.3.
double riseOf(const QList<RecognizedLine> &pieces)
{
    if (pieces.size() < 3)
        return 0;
    double mw = 0;
    double mh = 0;
    for (const RecognizedLine &p : pieces) {
        mw += p.box.width();
        mh += p.box.height();
    }
    mw /= double(pieces.size());
    mh /= double(pieces.size());
    double cov = 0;
    double var = 0;
    for (const RecognizedLine &p : pieces) {
        cov += (p.box.width() - mw) * (p.box.height() - mh);
        var += (p.box.width() - mw) * (p.box.width() - mw);
    }
    return var > 0 ? std::clamp(cov / var, 0.0, 0.3) : 0.0;
}

} // namespace

QString ReadFile::rowText(const QList<RecognizedLine> &pieces)
{
    // Rows follow the page's slant: each piece's middle taken back to the left edge along it,
    // and a box's height without what the slant adds to it.
    const double slant = slantOf(pieces);
    const double rise = riseOf(pieces);
    const auto heightOf = [rise](const RecognizedLine &piece) {
        return std::max(piece.box.height() - rise * piece.box.width(), 0.3 * piece.box.height());
    };
    const auto level = [slant](const RecognizedLine &piece) { return piece.box.center().y() - slant * piece.box.center().x(); };
    QList<RecognizedLine> sorted = pieces;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const RecognizedLine &a, const RecognizedLine &b) { return level(a) < level(b); });
    struct Line {
        QList<RecognizedLine> pieces;
        double level = 0; // the mean of its pieces' levels
        double height = 0;
    };
    QList<Line> lines;
    for (const RecognizedLine &piece : std::as_const(sorted)) {
        if (!lines.isEmpty()) {
            Line &line = lines.last();
            const double apart = std::abs(level(piece) - line.level);
            if (apart < 0.55 * std::max(heightOf(piece), line.height)) {
                line.level = (line.level * double(line.pieces.size()) + level(piece)) / double(line.pieces.size() + 1);
                line.height = std::max(line.height, heightOf(piece));
                line.pieces << piece;
                continue;
            }
        }
        lines << Line{{piece}, level(piece), heightOf(piece)};
    }
    QStringList out;
    out.reserve(lines.size());
    for (Line &line : lines) {
        std::stable_sort(line.pieces.begin(), line.pieces.end(),
                         [](const RecognizedLine &a, const RecognizedLine &b) { return a.box.left() < b.box.left(); });
        QStringList texts;
        for (const RecognizedLine &piece : std::as_const(line.pieces))
            texts << piece.text;
        out << texts.join(QStringLiteral("   "));
    }
    return out.join(u'\n');
}

namespace {

bool isImageKind(const QString &extension)
{
    static const QStringList kinds{"png", "jpg", "jpeg", "heic", "tiff"};
    return kinds.contains(extension);
}

QString recognizedRows(const std::shared_ptr<TextRecognizer> &recognizer, const QImage &image)
{
    if (!recognizer || image.isNull())
        return {};
    const auto lines = recognizer->recognizeLines(image);
    return lines ? ReadFile::rowText(*lines) : QString();
}

// A PDF's text, its scanned pages recognised; none when it isn't a PDF Poppler opens.
std::optional<QString> pdfDocumentText(const QString &path, const std::shared_ptr<TextRecognizer> &recognizer)
{
    const std::expected<PdfPages, QString> document = readPdfPages(path, PdfLayout::Physical);
    if (!document || document->status != PdfPages::Status::Read)
        return std::nullopt;
    QStringList texts;
    for (const QString &page : document->pages)
        if (!page.isEmpty())
            texts << page;
    QString text = texts.join(u'\n');
    if (CutText::graphemes(QStringView(text).trimmed()) > ReadFile::kScanTextCharacters)
        return text;
    // A scan: its pages' pictures read one after another.
    const int pages = std::min<int>(int(document->pages.size()), ReadFile::kScanPages);
    QStringList recognized;
    for (int i = 0; i < pages; ++i) {
        // A page that can't be drawn adds nothing; one drawn but not recognised an empty line.
        const std::expected<PdfPicture, QString> picture = renderPdfPage(path, i, ReadFile::kScanScale);
        if (!picture || picture->image.isNull())
            continue;
        recognized << recognizedRows(recognizer, picture->image);
    }
    return recognized.join(u'\n');
}

QImage loadDocumentPicture(const QString &path, const QString &extension)
{
    if (extension == QLatin1String("heic")) {
        const std::expected<QImage, QString> picture = readHeifPicture(path);
        return picture ? *picture : QImage();
    }
    return loadPicture(path);
}

// The file as UTF-8 text, at most kDocumentTextBytes (cut before a character split by the cap);
// none when it isn't UTF-8 text.
std::optional<QString> utf8DocumentText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(ReadFile::kDocumentTextBytes);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    if (bytes.size() == ReadFile::kDocumentTextBytes) {
        // Drop a character the cap split: continuation bytes, then the lead byte they follow.
        qsizetype end = bytes.size();
        qsizetype back = 0;
        while (end > 0 && back < 4 && (uchar(bytes.at(end - 1)) & 0xC0) == 0x80) {
            --end;
            ++back;
        }
        if (end > 0 && uchar(bytes.at(end - 1)) >= 0xC0)
            bytes.truncate(end - 1);
    }
    if (bytes.contains('\0'))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> readDocumentText(const QString &path, const std::shared_ptr<TextRecognizer> &recognizer)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    const qint64 size = info.size();
    const QString extension = info.suffix().toLower();
    if (extension == QLatin1String("pdf")) {
        if (size > ReadFile::kLargestDocument)
            return std::nullopt;
        if (std::optional<QString> text = pdfDocumentText(path, recognizer))
            return text;
    } else if (isImageKind(extension)) {
        if (size > ReadFile::kLargestPicture)
            return std::nullopt;
        const QImage image = loadDocumentPicture(path, extension);
        if (!image.isNull())
            return recognizedRows(recognizer, image);
    }
    return utf8DocumentText(path);
}

} // namespace

double ReadFile::pageLean(const QImage &picture)
{
    if (picture.isNull())
        return 0;
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    if (grey.width() > 800)
        grey = grey.scaledToWidth(800, Qt::SmoothTransformation);
    // Otsu's threshold over the grey levels.
    std::array<qint64, 256> histogram{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++histogram[row[x]];
    }
    const qint64 total = qint64(grey.width()) * grey.height();
    double sum = 0;
    for (int i = 0; i < 256; ++i)
        sum += double(i) * double(histogram[i]);
    double below = 0;
    qint64 countBelow = 0;
    double best = -1;
    int threshold = 0;
    for (int t = 0; t < 256; ++t) {
        countBelow += histogram[t];
        below += double(t) * double(histogram[t]);
        const qint64 countAbove = total - countBelow;
        if (countBelow == 0 || countAbove == 0)
            continue;
        const double meanBelow = below / double(countBelow);
        const double meanAbove = (sum - below) / double(countAbove);
        const double between = double(countBelow) * double(countAbove) * (meanBelow - meanAbove) * (meanBelow - meanAbove);
        if (between > best) {
            best = between;
            threshold = t;
        }
    }
    QList<QPoint> dark;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            if (row[x] <= threshold)
                dark << QPoint(x, y);
    }
    // A page mostly dark is no page of text on white.
    if (dark.isEmpty() || dark.size() * 2 > total)
        return 0;
    const int margin = grey.width() + 1; // a row index may go this far below 0 at ±6°
    std::vector<qint64> rows(size_t(grey.height() + 2 * margin), 0);
    double bestScore = -1;
    double lean = 0;
    for (int tenth = -60; tenth <= 60; ++tenth) {
        const double slope = std::tan(double(tenth) / 10 * M_PI / 180);
        std::fill(rows.begin(), rows.end(), 0);
        for (const QPoint &p : std::as_const(dark))
            ++rows[size_t(std::lround(p.y() - p.x() * slope) + margin)];
        double score = 0;
        for (const qint64 r : rows)
            score += double(r) * double(r);
        if (score > bestScore) {
            bestScore = score;
            lean = double(tenth) / 10;
        }
    }
    return lean;
}

QImage ReadFile::levelled(const QImage &picture, double degrees)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull() || degrees == 0)
        return grey;
    std::array<qint64, 256> histogram{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++histogram[row[x]];
    }
    const qint64 half = qint64(grey.width()) * grey.height() / 2;
    int median = 0;
    for (qint64 seen = 0; median < 255 && (seen += histogram[median]) <= half;)
        ++median;
    QImage out(grey.size(), QImage::Format_RGB32);
    out.fill(QColor(median, median, median));
    {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(grey.width() / 2.0, grey.height() / 2.0);
        painter.rotate(-degrees);
        painter.translate(-grey.width() / 2.0, -grey.height() / 2.0);
        painter.drawImage(0, 0, grey);
    }
    return out.convertToFormat(QImage::Format_Grayscale8);
}

QImage ReadFile::smoothed(const QImage &picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull())
        return grey;
    const int w = grey.width();
    const int h = grey.height();
    QImage across(grey.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        const uchar *in = grey.constScanLine(y);
        uchar *out = across.scanLine(y);
        for (int x = 0; x < w; ++x)
            out[x] = uchar((in[std::max(x - 1, 0)] + 2 * in[x] + in[std::min(x + 1, w - 1)] + 2) / 4);
    }
    QImage out(grey.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        const uchar *up = across.constScanLine(std::max(y - 1, 0));
        const uchar *mid = across.constScanLine(y);
        const uchar *down = across.constScanLine(std::min(y + 1, h - 1));
        uchar *row = out.scanLine(y);
        for (int x = 0; x < w; ++x)
            row[x] = uchar((up[x] + 2 * mid[x] + down[x] + 2) / 4);
    }
    return out;
}

QString ReadFile::preparedPictureText(const QString &path, Preparation preparation,
                                      const std::shared_ptr<TextRecognizer> &recognizer)
{
    const QFileInfo info(path);
    const QString extension = info.suffix().toLower();
    if (!recognizer || !info.isFile() || !isImageKind(extension) || info.size() > kLargestPicture)
        return {};
    const QImage picture = loadDocumentPicture(path, extension);
    if (picture.isNull())
        return {};
    QImage prepared = levelled(picture, pageLean(picture));
    if (preparation == Preparation::LevelAndSmooth)
        prepared = smoothed(prepared);
    // The picture's own resolution stays with it (the recognizer reads it).
    prepared.setDotsPerMeterX(picture.dotsPerMeterX());
    prepared.setDotsPerMeterY(picture.dotsPerMeterY());
    return recognizedRows(recognizer, prepared);
}

QCoro::Task<std::optional<QString>> ReadFile::documentText(QString path, std::shared_ptr<TextRecognizer> recognizer)
{
    QFuture<std::optional<QString>> reading = QtConcurrent::run(readDocumentText, path, recognizer);
    std::optional<QString> text = co_await reading;
    if (text && text->trimmed().isEmpty())
        text.reset();
    co_return text;
}

QCoro::Task<std::expected<ToolReply, ToolError>> ReadFile::run(ToolArguments arguments, ToolContext &context) const
{
    const auto given = stringArg(QStringLiteral("path"), arguments);
    if (!given)
        co_return std::unexpected(ToolError{QStringLiteral("Which file?")});
    const QString path = standardPath(*given, m_home);
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        co_return std::unexpected(ToolError{QStringLiteral("There's no file at %1.").arg(path)});
    // A secret place is read only with the user's yes to this very call.
    if (const std::optional<SecretPlace> place = m_secrets.placeOf(path); place && !context.approvedRequest())
        co_return std::unexpected(
            ToolError{QStringLiteral("Mivel reads %1 (%2) only when you allow it.").arg(place->shown, place->what)});
    if (S_ISDIR(info.st_mode))
        co_return std::unexpected(ToolError{QStringLiteral("Couldn't read the file.")});
    if (!S_ISREG(info.st_mode))
        co_return std::unexpected(
            ToolError{QStringLiteral("That isn't a regular file (it's a device, pipe or socket); Mivel reads only "
                                     "files.")});
    const qsizetype limit = qsizetype(
        wholeNumberArg(QStringLiteral("max_characters"), arguments, 0, kMostCharacters).value_or(kDefaultCharacters));
    const QString extension = QFileInfo(path).suffix().toLower();
    const qint64 size = qint64(info.st_size);

    std::expected<Read, ToolError> read = std::unexpected(ToolError{});
    switch (kindOf(extension)) {
    case Kind::Pdf: {
        if (size > kLargestDocument)
            co_return std::unexpected(ToolError{QStringLiteral("That PDF is too big to read (%1); Mivel reads PDFs up "
                                                               "to %2.")
                                                    .arg(megabytes(size), megabytes(kLargestDocument))});
        QFuture<std::expected<Read, ToolError>> reading = QtConcurrent::run(readPdf, path, limit);
        read = co_await reading;
        break;
    }
    case Kind::Document: {
        const auto converter = converterFor(extension, path, m_findProgram);
        if (!converter)
            co_return std::unexpected(converter.error());
        const std::optional<ChildProcess::Outcome> outcome =
            co_await ChildProcess::run(converter->first, converter->second, QString(), kConverterTime);
        if (!outcome || outcome->timedOut || outcome->status != 0)
            co_return std::unexpected(ToolError{QStringLiteral("Couldn't read that document.")});
        read = whole(QString::fromUtf8(outcome->output), limit);
        // The converter's output was cut at the runner's limit: there was more.
        if (outcome->output.size() >= ChildProcess::kOutputLimit)
            read->truncated = true;
        break;
    }
    case Kind::Image: {
        if (size > kLargestPicture)
            co_return std::unexpected(ToolError{QStringLiteral("That picture is too big to read (%1).").arg(megabytes(size))});
        if (!m_recognizer)
            co_return std::unexpected(
                ToolError{QStringLiteral("Mivel can't read the text in pictures here: Tesseract isn't set up.")});
        // A phone's HEIC photo goes through the HEIF reader, which Qt's own readers lack.
        QFuture<QImage> loading = QtConcurrent::run(loadDocumentPicture, path, extension);
        const QImage image = co_await loading;
        if (image.isNull())
            co_return std::unexpected(ToolError{QStringLiteral("Couldn't open the image.")});
        QFuture<QString> recognizing = QtConcurrent::run(recognized, m_recognizer, image);
        const QString text = co_await recognizing;
        read = whole(QLatin1String(kOcrHeader) + text, limit);
        break;
    }
    case Kind::Text: {
        QFuture<std::expected<Read, ToolError>> reading = QtConcurrent::run(readText, path, limit);
        read = co_await reading;
        break;
    }
    }
    if (!read)
        co_return std::unexpected(read.error());
    co_return jsonReply({{QStringLiteral("path"), path},
                         {QStringLiteral("characters"), double(read->characters)},
                         {QStringLiteral("truncated"), read->truncated},
                         {QStringLiteral("content"), read->text}});
}

} // namespace mivel
