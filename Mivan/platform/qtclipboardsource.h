#pragma once

#include "platform/clipboardsource.h"

#include <QObject>

namespace mivel {

// The clipboard through QClipboard (on X11 the CLIPBOARD selection, whose owner changes Qt
// hears through XFixes). The count moves on each change Qt reports. Reading the contents asks
// the owning application and waits for it, within Qt's own clipboard time-out.
class QtClipboardSource final : public QObject, public ClipboardSource
{
    Q_OBJECT
public:
    explicit QtClipboardSource(QObject *parent = nullptr);

    qint64 changeCount() const override { return m_count; }
    QStringList formats() const override;
    std::optional<QString> text() const override;

private:
    qint64 m_count = 0;
};

} // namespace mivel
