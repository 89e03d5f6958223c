#pragma once

// The first run's illustrations by name ("area-focus", "job-tech", "time-lunch"…): a single
// image file, or a cell of one of five sprite sheets. Files are looked for among the app's own
// pictures, then as "Onboarding/<name>.<ext>" in the data folder, for each extension in turn
// (png, jpg, jpeg, webp); the app's own sheets, drawn as SVG, come after all of those, so a
// user's file of the same name wins. Every picture but the "time-" scenes loses its black
// background. Each name is read once: found pictures and misses are both remembered. The QML
// controls ask for "image://onboarding/<name>"; a name with no picture fails to load, and the
// control draws its symbol instead.

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace mivel::onboarding {

struct SheetCell {
    QString sheet;
    int columns = 0;
    int rows = 0;
    bool tight = false;
    int index = 0;
    bool operator==(const SheetCell &) const = default;
};

// The sheet and cell that hold `name`; none when no sheet has it.
[[nodiscard]] std::optional<SheetCell> sheetCellOf(const QString &name);
// The cell `index` of a `columns` × `rows` sheet, inset by 3 % (tight) or 1.5 %; a tight cell is
// re-centred on its lit part on a square black canvas.
[[nodiscard]] QImage cropSheetCell(const QImage &sheet, int columns, int rows, int index, bool tight);
// Near-black pixels become clear; every other pixel keeps its colour with its brightest channel
// as its alpha.
[[nodiscard]] QImage keyOutBlack(const QImage &image);

class ChoiceImages
{
public:
    // `resources`: the folder of the app's own pictures (a resource path such as
    // ":/mivel/onboarding/art"); `dataFolder`: the data folder, holding "Onboarding/".
    ChoiceImages(QString resources, QString dataFolder);

    // The finished picture for `name`; none when there is none.
    [[nodiscard]] std::optional<QImage> image(const QString &name);
    // How many times a file was looked for (tests: a remembered miss looks for none).
    [[nodiscard]] int lookups() const { return m_lookups; }

private:
    [[nodiscard]] QImage readFile(const QString &name);
    [[nodiscard]] std::optional<QImage> sheet(const QString &name);

    QString m_resources;
    QString m_dataFolder;
    QMutex m_lock;
    QHash<QString, QImage> m_images;
    QSet<QString> m_missing;
    QHash<QString, QImage> m_sheets;
    int m_lookups = 0;
};

// The folder of the app's own pictures.
inline constexpr char kOwnPictures[] = ":/mivel/onboarding/art";

// `image` scaled to fill `size` (cropped about its centre) with its corners cut round to
// `radius`, clear outside them: a rounded picture that needs no mask to draw.
[[nodiscard]] QImage roundedFill(const QImage &image, QSize size, double radius);

// "image://onboarding/<name>" over ChoiceImages (the controls ask only for names it has);
// "image://onboarding/<name>?corners=<radius>" fills the size asked for, its corners cut round.
class ChoiceImageProvider : public QQuickImageProvider
{
public:
    explicit ChoiceImageProvider(std::shared_ptr<ChoiceImages> images);
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    std::shared_ptr<ChoiceImages> m_images;
};

} // namespace mivel::onboarding
