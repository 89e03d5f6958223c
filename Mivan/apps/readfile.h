#pragma once

// read_file: the text of one file for the model. Plain text and code as UTF-8, PDF page by page
// (Poppler), word-processing documents through pandoc (docx, odt, rtf, html) or catdoc and
// antiword (doc), and pictures through text recognition. Counts and cuts by user-perceived
// characters. A file in a secret place (keys, passwords, sign-in tokens, histories, profiles;
// app/secretplaces.h) is read only when the user allows it, asked every time. It refuses
// anything that is not a regular file, and files too large to read whole.

#include "agent/tools/mivantool.h"
#include "app/secretplaces.h"
#include "platform/textrecognizer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace mivel {

class ReadFile final : public MivanTool
{
public:
    static constexpr qsizetype kDefaultCharacters = 60000;
    static constexpr qsizetype kMostCharacters = 200000;
    // Plain files larger than this are refused; they are read whole.
    static constexpr qint64 kLargestTextFile = 32LL * 1024 * 1024;
    // PDFs and pictures larger than this are refused.
    static constexpr qint64 kLargestDocument = 1024LL * 1024 * 1024;
    static constexpr qint64 kLargestPicture = 256LL * 1024 * 1024;
    // Pictures are decoded into at most this much memory.
    static constexpr int kPictureMegabytes = 512;

    // Where to find the converters; the default looks them up on PATH.
    using FindProgram = std::function<QString(const QString &name)>;

    ReadFile(std::shared_ptr<TextRecognizer> recognizer, FindProgram findProgram = {},
             QString home = QString());

    QJsonObject schema() const override;
    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &arguments) const override;
    std::optional<QString> mustAskReason(const ToolArguments &arguments) const override;
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override;

    // The path a "path" argument names: "~" expanded, relative paths taken from the home
    // folder, "." and ".." removed.
    [[nodiscard]] static QString standardPath(const QString &given, const QString &home);

    // The text of a document file, for the features that read files Mivel keeps or was handed
    // (mail attachments, downloads, lab reports); no refusals are checked. A PDF gives its pages'
    // text (physical layout, so a table's row stays on its line) joined by line feeds; when that
    // holds 80 characters or fewer once trimmed, the PDF is a scan: its first kScanPages pages
    // are drawn at 2.5 times their size and recognised one after another (rowText), a page that
    // can't be drawn adding nothing and one whose recognition fails leaving an empty line. Pictures (png, jpg, jpeg, heic through libheif, tiff;
    // the extension compared lower-cased) are recognised the same way. Anything else, and a PDF
    // or picture that doesn't open as one, is read as UTF-8 text, at most kDocumentTextBytes;
    // text that isn't UTF-8 gives none. None also for a file too large, or no text.
    [[nodiscard]] static QCoro::Task<std::optional<QString>> documentText(QString path,
                                                                          std::shared_ptr<TextRecognizer> recognizer);
    static constexpr int kScanPages = 12;
    static constexpr double kScanScale = 2.5;
    static constexpr qint64 kDocumentTextBytes = 4LL * 1024 * 1024;
    // Characters of a PDF's text layer up to which it is read as a scan.
    static constexpr qsizetype kScanTextCharacters = 80;

    // Recognised pieces put back in reading order, a table's row on one line: the page's slant
    // (a photo taken at an angle) is read from neighbouring pieces of a row and their middles are
    // taken back along it; sorted by those levels (top first), a piece joins the current line
    // while its level is less than 0.55 times the taller of its box and the line's tallest (a
    // box's height less what the slant adds across its width) away from the line's mean level; each line's pieces left to right joined by three spaces, lines
    // by line feeds.
    [[nodiscard]] static QString rowText(const QList<RecognizedLine> &pieces);

    // How a picture is made ready before it is recognised again, for a reader that can tell a
    // misread row from a read one (a photographed lab report): turned level (pageLean), or turned
    // level and smoothed (smoothed), which keeps a decimal point that the sensor's noise breaks up.
    enum class Preparation { Level, LevelAndSmooth };
    // The rows (rowText) recognised in the picture at `path` once prepared so; empty when it isn't
    // a picture that opens or no text is recognised. Blocking: call it off the main thread.
    [[nodiscard]] static QString preparedPictureText(const QString &path, Preparation preparation,
                                                     const std::shared_ptr<TextRecognizer> &recognizer);
    // The angle in degrees, within ±6, a picture's lines of text are turned by clockwise (a photo
    // taken at an angle): of turns a tenth of a degree apart, the one along which the dark pixels
    // of a copy at most 800 pixels wide (dark: at or below the Otsu threshold) fall into the sharpest
    // rows (the greatest sum of squared row counts); 0 for a picture with no dark pixels.
    [[nodiscard]] static double pageLean(const QImage &picture);
    // `picture` turned back by `degrees` about its centre, in grey, the corners it uncovers filled
    // with its median grey.
    [[nodiscard]] static QImage levelled(const QImage &picture, double degrees);
    // `picture` in grey, each pixel the weighted mean of its 3 × 3 neighbourhood (1 2 1 by 1 2 1).
    [[nodiscard]] static QImage smoothed(const QImage &picture);

    // Why a reader that never asks won't read `path` (a secret place, compared by real path), or
    // none.
    [[nodiscard]] static std::optional<QString> secretReason(const QString &path, const QString &home);

private:
    // The secret place the call's file is in, none when it's in none or names no file.
    [[nodiscard]] std::optional<SecretPlace> secretOf(const ToolArguments &arguments) const;

    std::shared_ptr<TextRecognizer> m_recognizer;
    FindProgram m_findProgram;
    QString m_home;
    SecretPlaces m_secrets; // after m_home, which it is made from
};

} // namespace mivel
