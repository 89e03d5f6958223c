#pragma once

// The selection hand-off on the Linux desktop: X's PRIMARY selection and the clipboard through
// QClipboard (all of the clipboard's types are read, so they can be put back whole), the focused
// element's Text and EditableText over AT-SPI (its own connection to the accessibility bus,
// 500 ms a call, two seconds for the whole search for the focused element), the front window
// and its activation through the window system, and Ctrl+V through XTest.
// Main thread.

#include "platform/atspibus.h"
#include "platform/selectionaccess.h"

#include <QDBusConnection>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

namespace mivel {

class FrontWindowSource;
class InputSynthesizer;
class WindowControl;
class X11Connection;

// The process holding X's PRIMARY selection (its owner window's process); none when nobody holds
// it or the owner's process can't be told.
[[nodiscard]] std::optional<qint32> primarySelectionOwner(X11Connection &x);

class LinuxSelectionAccess final : public QObject, public SelectionAccess
{
    Q_OBJECT

public:
    // `tree` finds the app's active window; `windows` and `x` (the display connection that tells
    // who holds PRIMARY) are none without an X display; `keys` is made on first use when none is
    // given.
    LinuxSelectionAccess(QDBusConnection sessionBus, Accessibility &tree, FrontWindowSource *windows,
                         WindowControl &control, X11Connection *x, std::shared_ptr<InputSynthesizer> keys = {},
                         QObject *parent = nullptr);
    ~LinuxSelectionAccess() override;

    std::optional<QString> primarySelection() override;
    std::optional<qint32> primaryOwner() override;
    QCoro::Task<std::optional<TextSpot>> focusedSelection(qint32 pid) override;
    QCoro::Task<std::optional<QString>> textBetween(AccessibleRef element, qint32 start, qint32 end) override;
    QCoro::Task<bool> replaceText(AccessibleRef element, qint32 start, qint32 end, QString text) override;
    ClipboardContents clipboard() override;
    void setClipboard(const ClipboardContents &contents) override;
    void setClipboardText(const QString &text) override;
    std::optional<qint32> frontPid() override;
    bool activate(qint32 pid) override;
    QCoro::Task<bool> pasteKey() override;

    static constexpr std::chrono::milliseconds kCallTimeout{500};
    static constexpr std::chrono::milliseconds kSearchLimit{2000};
    static constexpr int kMostNodes = 800;
    static constexpr int kDeepest = 40;

private:
    QCoro::Task<quint64> states(QDBusConnection bus, AccessibleRef element);
    QCoro::Task<bool> editCall(QDBusConnection bus, QDBusMessage call);

    AtspiBus m_bus;
    Accessibility &m_tree;
    FrontWindowSource *m_windows;
    WindowControl &m_control;
    X11Connection *m_x;
    std::shared_ptr<InputSynthesizer> m_keys;
};

} // namespace mivel
