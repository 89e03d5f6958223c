#pragma once

// The desktop clipboard as the clipboard tool reads and writes it: the copied text and the
// formats the copying app offered (password managers add a format that marks a copy secret).
// QClipboard lives on the main thread; DesktopClipboard hops there from wherever it is called.

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace mivel {

class Clipboard
{
public:
    struct Content {
        std::optional<QString> text; // none when nothing is copied as text
        QStringList formats;         // MIME types and X11 targets the owner offers
        bool operator==(const Content &) const = default;
    };

    virtual ~Clipboard() = default;
    [[nodiscard]] virtual QCoro::Task<Content> read() = 0;
    // Replaces what's copied with `text`. The desktop may refuse (a Wayland compositor ignores
    // a window-less app), so callers read the clipboard back to know what was copied.
    virtual QCoro::Task<void> write(QString text) = 0;
};

// The application's clipboard (QGuiApplication::clipboard()).
class DesktopClipboard final : public Clipboard
{
public:
    [[nodiscard]] QCoro::Task<Content> read() override;
    QCoro::Task<void> write(QString text) override;
};

} // namespace mivel
