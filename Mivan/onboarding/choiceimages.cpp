#include "onboarding/choiceimages.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace mivel::onboarding {

namespace {

constexpr std::array<const char *, 4> kExtensions{"png", "jpg", "jpeg", "webp"};
// The app's own pictures are drawn as SVG, read after every raster file of the name, so a
// picture the user puts in "Onboarding/" wins over the app's own.
constexpr char kOwnExtension[] = "svg";

struct Sheet {
    const char *name;
    int columns;
    int rows;
    bool tight;
    std::initializer_list<const char *> cells; // row by row; "" keeps an empty cell's place
};

const Sheet kSheets[] = {
    {"sheet-life", 4, 3, true,
     {"area-focus", "area-inbox", "area-time", "area-mac", "area-health", "area-learning", "area-money", "area-home",
      "area-travel", "connect-calendar", "connect-ai", "connect-wearables"}},
    {"sheet-work", 4, 4, true,
     {"job-tech", "job-design", "job-business", "job-sales", "job-health", "job-education", "job-trades", "job-student",
      "", "", "", "", "tone-friendly", "tone-detailed", "autonomy-ask", "autonomy-act"}},
    {"sheet-extra", 4, 1, true, {"posture-desk", "posture-mixed", "posture-onFeet", "tone-brief"}},
    {"sheet-move", 4, 4, true,
     {"move-gym", "move-run", "move-cycling", "move-swim", "move-walk", "move-yoga", "move-mobility", "move-breathing",
      "goal-energy", "goal-fitness", "goal-strength", "goal-weight", "goal-sleep", "goal-stress", "", ""}},
    {"sheet-time", 2, 2, false, {"time-beforeWork", "time-lunch", "time-afterWork", "time-flexible"}},
};

QImage readImage(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {};
    QImageReader reader(path);
    return reader.read();
}

} // namespace

std::optional<SheetCell> sheetCellOf(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    for (const Sheet &sheet : kSheets) {
        int index = 0;
        for (const char *cell : sheet.cells) {
            if (name == QLatin1String(cell))
                return SheetCell{QLatin1String(sheet.name), sheet.columns, sheet.rows, sheet.tight, index};
            ++index;
        }
    }
    return std::nullopt;
}

QImage cropSheetCell(const QImage &sheet, int columns, int rows, int index, bool tight)
{
    if (sheet.isNull() || columns <= 0 || rows <= 0 || index < 0 || index >= columns * rows)
        return {};
    const double cellWidth = double(sheet.width()) / columns;
    const double cellHeight = double(sheet.height()) / rows;
    const int column = index % columns;
    const int row = index / columns;
    const double inset = tight ? 0.03 : 0.015;
    const QRectF exact(cellWidth * (column + inset), cellHeight * (row + inset), cellWidth * (1 - 2 * inset),
                       cellHeight * (1 - 2 * inset));
    // Rounded outward to whole pixels (an edge a rounding error off a whole pixel is on it).
    constexpr double kSlack = 1e-9;
    const QRect rounded = QRect(QPoint(int(std::floor(exact.left() + kSlack)), int(std::floor(exact.top() + kSlack))),
                                QPoint(int(std::ceil(exact.right() - kSlack)) - 1, int(std::ceil(exact.bottom() - kSlack)) - 1))
                              .intersected(sheet.rect());
    const QImage crop = sheet.copy(rounded);
    if (!tight)
        return crop;
    const QImage rgba = crop.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    int left = rgba.width(), right = -1, top = rgba.height(), bottom = -1;
    for (int y = 0; y < rgba.height(); y += 2) {
        const uchar *line = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); x += 2) {
            const uchar *p = line + 4 * x;
            if (int(p[0]) + int(p[1]) + int(p[2]) > 70) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    const int boxWidth = right - left;
    const int boxHeight = bottom - top;
    if (boxWidth <= 0 || boxHeight <= 0)
        return crop;
    const int side = int(std::lround(std::max(boxWidth, boxHeight) * 1.16));
    QImage canvas(side, side, QImage::Format_RGBA8888_Premultiplied);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    const QPointF litCentre((left + right) / 2.0, (top + bottom) / 2.0);
    painter.drawImage(QPointF(side / 2.0 - litCentre.x(), side / 2.0 - litCentre.y()), crop);
    painter.end();
    return canvas;
}

QImage keyOutBlack(const QImage &image)
{
    if (image.isNull())
        return image;
    QImage out = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull())
        return image;
    for (int y = 0; y < out.height(); ++y) {
        uchar *line = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            uchar *p = line + 4 * x;
            const uchar m = std::max({p[0], p[1], p[2]});
            if (m < 12) {
                p[0] = p[1] = p[2] = p[3] = 0;
            } else {
                // The colour bytes stay: under the alpha of their brightest channel they draw the
                // same light glow over any background.
                p[3] = m;
            }
        }
    }
    return out;
}

ChoiceImages::ChoiceImages(QString resources, QString dataFolder)
    : m_resources(std::move(resources))
    , m_dataFolder(std::move(dataFolder))
{
}

QImage ChoiceImages::readFile(const QString &name)
{
    for (const char *extension : kExtensions) {
        const QString file = name + u'.' + QLatin1String(extension);
        ++m_lookups;
        if (!m_resources.isEmpty()) {
            const QImage own = readImage(m_resources + u'/' + file);
            if (!own.isNull())
                return own;
        }
        if (!m_dataFolder.isEmpty()) {
            const QImage theirs = readImage(QDir(m_dataFolder).filePath(QStringLiteral("Onboarding/") + file));
            if (!theirs.isNull())
                return theirs;
        }
    }
    if (m_resources.isEmpty())
        return {};
    ++m_lookups;
    return readImage(m_resources + u'/' + name + u'.' + QLatin1String(kOwnExtension));
}

std::optional<QImage> ChoiceImages::sheet(const QString &name)
{
    if (const auto kept = m_sheets.constFind(name); kept != m_sheets.constEnd())
        return *kept;
    for (const char *extension : kExtensions) {
        const QString file = name + u'.' + QLatin1String(extension);
        ++m_lookups;
        QImage read;
        const QString own = m_resources.isEmpty() ? QString() : m_resources + u'/' + file;
        if (!own.isEmpty() && QFileInfo::exists(own))
            read = readImage(own); // an own sheet that can't be read isn't looked for elsewhere
        else if (!m_dataFolder.isEmpty())
            read = readImage(QDir(m_dataFolder).filePath(QStringLiteral("Onboarding/") + file));
        if (!read.isNull()) {
            m_sheets.insert(name, read);
            return read;
        }
    }
    if (!m_resources.isEmpty()) {
        ++m_lookups;
        const QImage own = readImage(m_resources + u'/' + name + u'.' + QLatin1String(kOwnExtension));
        if (!own.isNull()) {
            m_sheets.insert(name, own);
            return own;
        }
    }
    return std::nullopt;
}

std::optional<QImage> ChoiceImages::image(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    QMutexLocker locked(&m_lock);
    if (const auto kept = m_images.constFind(name); kept != m_images.constEnd())
        return *kept;
    if (m_missing.contains(name))
        return std::nullopt;
    QImage found = readFile(name);
    if (found.isNull()) {
        if (const std::optional<SheetCell> cell = sheetCellOf(name)) {
            if (const std::optional<QImage> whole = sheet(cell->sheet))
                found = cropSheetCell(*whole, cell->columns, cell->rows, cell->index, cell->tight);
        }
    }
    if (found.isNull()) {
        m_missing.insert(name);
        return std::nullopt;
    }
    if (!name.startsWith(QLatin1String("time-")))
        found = keyOutBlack(found);
    m_images.insert(name, found);
    return found;
}

ChoiceImageProvider::ChoiceImageProvider(std::shared_ptr<ChoiceImages> images)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_images(std::move(images))
{
}

QImage roundedFill(const QImage &image, QSize size, double radius)
{
    if (image.isNull() || size.isEmpty())
        return {};
    const QImage filled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    painter.setClipPath(shape);
    painter.drawImage(QPointF((size.width() - filled.width()) / 2.0, (size.height() - filled.height()) / 2.0), filled);
    return out;
}

QImage ChoiceImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // "<name>?corners=<radius>": the picture filling the size asked for, its corners cut round.
    const qsizetype query = id.indexOf(u'?');
    const QString name = query < 0 ? id : id.left(query);
    double corners = 0;
    if (query >= 0 && id.mid(query + 1).startsWith(QLatin1String("corners="))) {
        bool ok = false;
        corners = id.mid(query + 1 + 8).toDouble(&ok);
        if (!ok || !std::isfinite(corners) || corners < 0)
            corners = 0;
    }
    std::optional<QImage> found = m_images->image(name);
    if (!found)
        return {};
    QImage image = *found;
    if (corners > 0 && requestedSize.isValid() && !requestedSize.isEmpty())
        image = roundedFill(image, requestedSize, corners);
    else if (requestedSize.isValid() && !requestedSize.isEmpty())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size)
        *size = image.size();
    return image;
}

} // namespace mivel::onboarding
