#pragma once

// What the selection hand-off needs of the desktop: the selected text of the app in front (the X
// PRIMARY selection and the AT-SPI Text of its focused element), writing into that element
// through AT-SPI EditableText, and the clipboard, window activation and Ctrl+V for a paste.

#include "platform/accessibility.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace mivel {

// Where selected text was read in an app's accessibility tree: the element, the selection's
// character offsets in its text, and the text between them as it was read.
struct TextSpot {
    AccessibleRef element;
    qint32 start = 0;
    qint32 end = 0;
    QString text;
    bool editable = false; // the element takes EditableText
    bool operator==(const TextSpot &) const = default;
};

// Every type the clipboard offers with its data, in the order offered.
struct ClipboardContents {
    QList<std::pair<QString, QByteArray>> formats;
    bool operator==(const ClipboardContents &) const = default;
};

class SelectionAccess
{
public:
    virtual ~SelectionAccess() = default;

    // The text of the PRIMARY selection (what is selected now, in any app); none when there is
    // none or the session has no such selection.
    [[nodiscard]] virtual std::optional<QString> primarySelection() = 0;
    // The process holding the PRIMARY selection; none when nobody does or it can't be told.
    [[nodiscard]] virtual std::optional<qint32> primaryOwner() = 0;
    // The selection of the focused text element of the app with this process id; none when it
    // has no focused text element or nothing selected in it.
    [[nodiscard]] virtual QCoro::Task<std::optional<TextSpot>> focusedSelection(qint32 pid) = 0;
    // The element's text between the offsets now; none when it can't be read (gone, not text).
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> textBetween(AccessibleRef element, qint32 start,
                                                                       qint32 end) = 0;
    // Replaces the element's text between the offsets by `text`; whether the element took it.
    // When it didn't, the element's text is as it was, with the range selected again where the
    // element lets it be.
    [[nodiscard]] virtual QCoro::Task<bool> replaceText(AccessibleRef element, qint32 start, qint32 end,
                                                        QString text) = 0;

    // The clipboard's whole contents, and putting them back.
    [[nodiscard]] virtual ClipboardContents clipboard() = 0;
    virtual void setClipboard(const ClipboardContents &contents) = 0;
    virtual void setClipboardText(const QString &text) = 0;

    // The process id of the app in front; none when unknown.
    [[nodiscard]] virtual std::optional<qint32> frontPid() = 0;
    // Brings the app's window to the front; false when it has none.
    virtual bool activate(qint32 pid) = 0;
    // Presses Ctrl+V for the focused window; false when no key can be sent.
    [[nodiscard]] virtual QCoro::Task<bool> pasteKey() = 0;
};

} // namespace mivel
