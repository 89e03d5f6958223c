#pragma once

// The text selected in the app in front, handed to the assistant, and an answer written back in
// its place. Reading takes the PRIMARY selection first, when the app in front holds it (a
// selection left in another app is not the front app's), then the AT-SPI Text of the app's
// focused element; the clipboard is never touched. Writing goes through AT-SPI EditableText
// when the element still holds the text that was read; otherwise the answer is pasted with
// Ctrl+V into the app's window, once it is in front, and the clipboard's whole contents (every
// type) are put back afterwards.
// Main thread; the waits suspend without blocking it.

#include "app/frontapp.h"
#include "app/summonports.h"
#include "platform/selectionaccess.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace mivel {

class Selections final : public QObject
{
    Q_OBJECT

public:
    // `front`: the app in front, none when none is or it is this app.
    using FrontReader = std::function<QCoro::Task<std::optional<FrontApp>>()>;

    Selections(SelectionAccess &access, FrontReader front, QObject *parent = nullptr);

    // The text selected in the app in front, trimmed; none when nothing is selected, nothing but
    // white space is, or this app is in front.
    [[nodiscard]] QCoro::Task<std::optional<SelectedText>> capture();

    enum class Replaced {
        InPlace,    // written into the element
        Pasted,     // pasted into the app's window
        AppGone,    // the app has no window to paste into
        NotInFront, // another window stayed in front: nothing was pasted
        NoKeys,     // no key press could be sent
        Busy,       // another replacement was under way: this one did nothing
    };
    // Puts `text` in place of the selection. One at a time: a second click while the first
    // pastes would paste the text twice and keep the first's text on the clipboard for good.
    [[nodiscard]] QCoro::Task<Replaced> replace(SelectedText selection, QString text);

    // A sentence for the user about a replacement that didn't happen; empty when it did.
    [[nodiscard]] static QString problem(Replaced replaced, const QString &appName);

    static constexpr std::chrono::milliseconds kBeforePaste{250};
    static constexpr std::chrono::milliseconds kAfterPaste{400};

private:
    SelectionAccess &m_access;
    FrontReader m_front;
    bool m_replacing = false;
};

} // namespace mivel
