#pragma once

#include "platform/selectionaccess.h"

#include <QStringList>

namespace mivel {

// A desktop with one app whose focused text element a test controls, a clipboard of several
// types, and a record of the key presses and activations.
class FakeSelectionAccess final : public SelectionAccess
{
public:
    std::optional<QString> primary;
    std::optional<qint32> primaryPid; // who holds `primary`
    std::optional<TextSpot> focused;   // answered for `focusedPid`
    qint32 focusedPid = 0;
    QString elementText;               // the focused element's whole text
    bool elementTakesWrites = true;
    ClipboardContents contents;
    std::optional<qint32> front;
    // The pid that comes to the front on `activate` (none: activation fails).
    std::optional<qint32> activates;
    bool canPaste = true;

    QStringList events; // "activate 42", "paste <clipboard text>", "replace 3-7 <text>"

    std::optional<QString> primarySelection() override { return primary; }
    std::optional<qint32> primaryOwner() override { return primaryPid; }
    QCoro::Task<std::optional<TextSpot>> focusedSelection(qint32 pid) override
    {
        co_return pid == focusedPid ? focused : std::nullopt;
    }
    QCoro::Task<std::optional<QString>> textBetween(AccessibleRef, qint32 start, qint32 end) override
    {
        if (start < 0 || end < start || end > elementText.size())
            co_return std::nullopt;
        co_return elementText.mid(start, end - start);
    }
    QCoro::Task<bool> replaceText(AccessibleRef, qint32 start, qint32 end, QString text) override
    {
        events << QStringLiteral("replace %1-%2 %3").arg(start).arg(end).arg(text);
        if (!elementTakesWrites || start < 0 || end < start || end > elementText.size())
            co_return false;
        elementText.replace(start, end - start, text);
        co_return true;
    }
    ClipboardContents clipboard() override { return contents; }
    void setClipboard(const ClipboardContents &c) override { contents = c; }
    void setClipboardText(const QString &text) override
    {
        contents = ClipboardContents{{{QStringLiteral("text/plain"), text.toUtf8()}}};
    }
    std::optional<qint32> frontPid() override { return front; }
    bool activate(qint32 pid) override
    {
        events << QStringLiteral("activate %1").arg(pid);
        if (!activates)
            return false;
        front = activates;
        return true;
    }
    QCoro::Task<bool> pasteKey() override
    {
        QString text;
        for (const auto &[type, data] : contents.formats)
            if (type == QLatin1String("text/plain"))
                text = QString::fromUtf8(data);
        events << QStringLiteral("paste ") + text;
        co_return canPaste;
    }
};

} // namespace mivel
