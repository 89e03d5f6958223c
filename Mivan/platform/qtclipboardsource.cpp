#include "platform/qtclipboardsource.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace mivel {

QtClipboardSource::QtClipboardSource(QObject *parent)
    : QObject(parent)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, [this] { ++m_count; });
}

QStringList QtClipboardSource::formats() const
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    return data ? data->formats() : QStringList();
}

std::optional<QString> QtClipboardSource::text() const
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

} // namespace mivel
