#pragma once

// What the card views write: sizes, detail lines, button labels and the looks of the file,
// confirmation, done and storage cards. The QML views only draw these texts.

#include "agent/chat/fileitem.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace mivel::cardtext {

// A size as files are counted (1000 bytes to the kilobyte), in kilobytes, megabytes, gigabytes
// or terabytes, with the fraction digits that fit the unit (none for KB, one for MB, two
// for GB and TB) and trailing zeros dropped: "532 KB", "12.3 MB", "1.2 GB", "120 GB". Below one
// kilobyte the bytes: "0 bytes", "1 byte", "7 bytes".
[[nodiscard]] QString byteCount(qint64 bytes, const QLocale &locale = QLocale());

// ---- file card ----

enum class FileCardLook {
    List,    // header, rows and the expand button
    Nothing, // the tool found nothing: "Nothing matched."
    Hidden,  // every listed file went to the Trash: the done card below tells what happened
};

[[nodiscard]] FileCardLook fileCardLook(qsizetype items, qsizetype trashed);

// The line under the title: "1.2 GB left · 4 of 12" after a trash action, the subtitle alone
// when every match is listed, else "<subtitle> · showing 50 of 230".
[[nodiscard]] QString fileCardDetail(const QString &subtitle, const QList<FileItem> &items, qsizetype trashed,
                                     qint64 totalCount, const QLocale &locale = QLocale());

// "Remove All" shows for two or more files.
[[nodiscard]] bool showsRemoveAll(qsizetype items);
// "Move all 12 to the Trash (you can undo)"
[[nodiscard]] QString removeAllTooltip(qsizetype items);

// How many rows show: all when expanded, else at most `collapsedRows`.
[[nodiscard]] qsizetype visibleRows(qsizetype items, int collapsedRows, bool showAll);
// "Show 3 more", "Show fewer", or empty when the list fits without the button.
[[nodiscard]] QString expandLabel(qsizetype items, int collapsedRows, bool showAll);

// The row's second line: the folder trail and the relative modification date, the empty ones
// left out, joined by " · ".
[[nodiscard]] QString fileRowDetail(const FileItem &item, const QDateTime &now, const QLocale &locale = QLocale());

// ---- confirmation card ----

enum class ConfirmLook { Open, Approved, Declined, Autopilot };

[[nodiscard]] ConfirmLook confirmLook(std::optional<bool> answer, bool autoApproved);

// A path with the home folder written "~" ("~/Downloads/a.zip"); other texts unchanged.
[[nodiscard]] QString tildePath(const QString &text, const QString &home);
// The first five items, home written as "~".
[[nodiscard]] QStringList confirmShownItems(const QStringList &items, const QString &home);
// "and 7 more" for 12 items; empty for five or fewer.
[[nodiscard]] QString confirmMoreLine(qsizetype items);
// The answered line's text: the title without any "?", after "Cancelled: " when declined.
[[nodiscard]] QString confirmAnsweredText(const QString &title, bool answer);

// ---- done card ----

enum class DoneLook { Undoable, NotUndoable, PutBack };

[[nodiscard]] DoneLook doneLook(bool hasUndoID, bool undone);
// Put back: the undo message, or "Undone" without one; else the title.
[[nodiscard]] QString doneFirstLine(DoneLook look, const QString &title, const std::optional<QString> &undoMessage);
// Put back: "<title> — undone"; else the detail.
[[nodiscard]] QString doneSecondLine(DoneLook look, const QString &title, const QString &detail);
// The red line under a change that is not put back, when there is an undo message.
[[nodiscard]] std::optional<QString> doneFailureLine(DoneLook look, const std::optional<QString> &undoMessage);

// ---- storage card ----

// Used over total, 0 for a total below 1 byte and for more free than total.
[[nodiscard]] double storageFraction(qint64 total, qint64 available);
// The bar turns red to orange above 90 %.
[[nodiscard]] bool storageIsNearlyFull(double fraction);
// "120 GB free of 500 GB"
[[nodiscard]] QString storageFreeText(qint64 total, qint64 available, const QLocale &locale = QLocale());

} // namespace mivel::cardtext
