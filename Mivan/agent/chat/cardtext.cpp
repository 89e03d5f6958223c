#include "agent/chat/cardtext.h"

#include "app/foldertrail.h"
#include "app/relativedate.h"

#include <cmath>

namespace mivel::cardtext {

QString byteCount(qint64 bytes, const QLocale &locale)
{
    if (bytes < 0)
        return locale.negativeSign() + byteCount(bytes == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -bytes, locale);

    struct Unit {
        const char *name;
        double size;
        int digits;
    };
    // Under a kilobyte the bytes themselves: a 7-byte file is not "1 KB".
    if (bytes < 1000)
        return bytes == 1 ? QStringLiteral("1 byte") : locale.toString(bytes) + QStringLiteral(" bytes");
    static constexpr Unit units[] = {{"KB", 1e3, 0}, {"MB", 1e6, 1}, {"GB", 1e9, 2}, {"TB", 1e12, 2}};
    for (size_t u = 0; u < std::size(units); ++u) {
        const Unit &unit = units[u];
        const bool last = u + 1 == std::size(units);
        double scale = std::pow(10.0, unit.digits);
        double scaled = std::round(double(bytes) / unit.size * scale);
        // A value that rounds to 1000 of a unit reads better in the next one.
        if (!last && scaled >= 1000.0 * scale)
            continue;
        int digits = unit.digits;
        while (digits > 0 && std::fmod(scaled, 10.0) == 0) {
            scaled /= 10.0;
            scale /= 10.0;
            --digits;
        }
        return locale.toString(scaled / scale, 'f', digits) + QLatin1Char(' ') + QLatin1String(unit.name);
    }
    return {};
}

FileCardLook fileCardLook(qsizetype items, qsizetype trashed)
{
    if (items > 0)
        return FileCardLook::List;
    return trashed > 0 ? FileCardLook::Hidden : FileCardLook::Nothing;
}

QString fileCardDetail(const QString &subtitle, const QList<FileItem> &items, qsizetype trashed, qint64 totalCount,
                       const QLocale &locale)
{
    if (trashed > 0) {
        qint64 left = 0;
        for (const FileItem &item : items)
            left += item.bytes;
        return QStringLiteral("%1 left · %2 of %3").arg(byteCount(left, locale)).arg(items.size()).arg(totalCount);
    }
    if (items.size() >= totalCount)
        return subtitle;
    return QStringLiteral("%1 · showing %2 of %3").arg(subtitle).arg(items.size()).arg(totalCount);
}

bool showsRemoveAll(qsizetype items)
{
    return items >= 2;
}

QString removeAllTooltip(qsizetype items)
{
    return QStringLiteral("Move all %1 to the Trash (you can undo)").arg(items);
}

qsizetype visibleRows(qsizetype items, int collapsedRows, bool showAll)
{
    if (showAll)
        return items;
    return std::min(items, qsizetype(std::max(collapsedRows, 0)));
}

QString expandLabel(qsizetype items, int collapsedRows, bool showAll)
{
    if (items <= collapsedRows)
        return {};
    if (showAll)
        return QStringLiteral("Show fewer");
    return QStringLiteral("Show %1 more").arg(items - collapsedRows);
}

QString fileRowDetail(const FileItem &item, const QDateTime &now, const QLocale &locale)
{
    QStringList parts;
    const QString trail = folderTrail(item.path());
    if (!trail.isEmpty())
        parts << trail;
    if (const std::optional<QString> when = relativeDateText(item.modified, now, locale); when && !when->isEmpty())
        parts << *when;
    return parts.join(QStringLiteral(" · "));
}

ConfirmLook confirmLook(std::optional<bool> answer, bool autoApproved)
{
    if (!answer)
        return ConfirmLook::Open;
    if (autoApproved)
        return ConfirmLook::Autopilot;
    return *answer ? ConfirmLook::Approved : ConfirmLook::Declined;
}

QString tildePath(const QString &text, const QString &home)
{
    if (home.isEmpty() || home == QLatin1String("/"))
        return text;
    QString base = home;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (text == base)
        return QStringLiteral("~");
    if (text.startsWith(base + QLatin1Char('/')))
        return QLatin1Char('~') + text.mid(base.size());
    return text;
}

QStringList confirmShownItems(const QStringList &items, const QString &home)
{
    QStringList shown;
    for (qsizetype i = 0; i < std::min<qsizetype>(items.size(), 5); ++i)
        shown << tildePath(items[i], home);
    return shown;
}

QString confirmMoreLine(qsizetype items)
{
    if (items <= 5)
        return {};
    return QStringLiteral("and %1 more").arg(items - 5);
}

QString confirmAnsweredText(const QString &title, bool answer)
{
    QString text = title;
    text.remove(QLatin1Char('?'));
    return answer ? text : QStringLiteral("Cancelled: ") + text;
}

DoneLook doneLook(bool hasUndoID, bool undone)
{
    if (undone)
        return DoneLook::PutBack;
    return hasUndoID ? DoneLook::Undoable : DoneLook::NotUndoable;
}

QString doneFirstLine(DoneLook look, const QString &title, const std::optional<QString> &undoMessage)
{
    if (look == DoneLook::PutBack)
        return undoMessage.value_or(QStringLiteral("Undone"));
    return title;
}

QString doneSecondLine(DoneLook look, const QString &title, const QString &detail)
{
    if (look == DoneLook::PutBack)
        return title + QStringLiteral(" — undone");
    return detail;
}

std::optional<QString> doneFailureLine(DoneLook look, const std::optional<QString> &undoMessage)
{
    if (look == DoneLook::PutBack)
        return std::nullopt;
    return undoMessage;
}

double storageFraction(qint64 total, qint64 available)
{
    if (total < 1)
        return 0;
    // Subtracting in double: a negative or huge `available` can't overflow.
    double used = double(total) - double(available);
    if (used < 1)
        used = 0;
    return std::min(used / double(total), 1.0);
}

bool storageIsNearlyFull(double fraction)
{
    return fraction > 0.9;
}

QString storageFreeText(qint64 total, qint64 available, const QLocale &locale)
{
    return byteCount(available, locale) + QStringLiteral(" free of ") + byteCount(total, locale);
}

} // namespace mivel::cardtext
