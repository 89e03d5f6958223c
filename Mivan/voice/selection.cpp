#include "voice/selection.h"

#include <QScopeGuard>

#include <QLoggingCategory>
#include <QPointer>

#include "platform/signalwait.h"

namespace mivel {
namespace {

Q_LOGGING_CATEGORY(lcSelection, "mivel.selection")

} // namespace

Selections::Selections(SelectionAccess &access, FrontReader front, QObject *parent)
    : QObject(parent)
    , m_access(access)
    , m_front(std::move(front))
{
}

QCoro::Task<std::optional<SelectedText>> Selections::capture()
{
    QPointer self(this);
    if (!m_front)
        co_return std::nullopt;
    QCoro::Task<std::optional<FrontApp>> reading = m_front();
    const std::optional<FrontApp> front = co_await std::move(reading);
    if (!self || !front || front->pid <= 0)
        co_return std::nullopt;
    // PRIMARY is whatever was selected last, in any app: it counts only when the app in front
    // holds it.
    const std::optional<QString> primary =
        m_access.primaryOwner() == std::optional<qint32>(front->pid) ? m_access.primarySelection() : std::nullopt;
    QCoro::Task<std::optional<TextSpot>> focused = m_access.focusedSelection(front->pid);
    std::optional<TextSpot> spot = co_await std::move(focused);
    if (!self)
        co_return std::nullopt;
    const QString primaryText = primary ? primary->trimmed() : QString();
    QString text;
    if (!primaryText.isEmpty()) {
        text = primaryText;
        // The element is kept for writing back only when it holds the same selection.
        if (spot && spot->text.trimmed() != primaryText)
            spot.reset();
    } else if (spot) {
        text = spot->text.trimmed();
    }
    if (text.isEmpty())
        co_return std::nullopt;
    SelectedText selected{text, front->name, front->desktopId, front->pid, spot};
    co_return selected;
}

QCoro::Task<Selections::Replaced> Selections::replace(SelectedText selection, QString text)
{
    QPointer self(this);
    if (m_replacing)
        co_return Replaced::Busy;
    m_replacing = true;
    const auto done = qScopeGuard([self] {
        if (self)
            self->m_replacing = false;
    });
    if (selection.spot && selection.spot->editable) {
        const TextSpot spot = *selection.spot;
        QCoro::Task<std::optional<QString>> reading = m_access.textBetween(spot.element, spot.start, spot.end);
        const std::optional<QString> now = co_await std::move(reading);
        if (!self)
            co_return Replaced::AppGone;
        if (now && *now == spot.text) {
            QCoro::Task<bool> writing = m_access.replaceText(spot.element, spot.start, spot.end, text);
            const bool written = co_await std::move(writing);
            if (!self)
                co_return Replaced::AppGone;
            if (written)
                co_return Replaced::InPlace;
            qCInfo(lcSelection) << "the element refused the new text; pasting instead";
        } else {
            qCInfo(lcSelection) << "the selected text changed since it was read; pasting instead";
        }
    }

    const ClipboardContents saved = m_access.clipboard();
    if (!m_access.activate(selection.pid))
        co_return Replaced::AppGone;
    m_access.setClipboardText(text);
    co_await sleepFor(kBeforePaste);
    if (!self)
        co_return Replaced::AppGone;
    // Ctrl+V goes to whatever has the focus: only into the app the text came from.
    if (m_access.frontPid() != std::optional<qint32>(selection.pid)) {
        m_access.setClipboard(saved);
        co_return Replaced::NotInFront;
    }
    QCoro::Task<bool> pasting = m_access.pasteKey();
    const bool pressed = co_await std::move(pasting);
    if (!self)
        co_return Replaced::AppGone;
    co_await sleepFor(kAfterPaste);
    if (!self)
        co_return Replaced::AppGone;
    m_access.setClipboard(saved);
    co_return pressed ? Replaced::Pasted : Replaced::NoKeys;
}

QString Selections::problem(Replaced replaced, const QString &appName)
{
    const QString app = appName.isEmpty() ? QStringLiteral("the app") : appName;
    switch (replaced) {
    case Replaced::InPlace:
    case Replaced::Pasted:
    case Replaced::Busy: // the replacement under way tells its own outcome
        return {};
    case Replaced::AppGone:
        return QStringLiteral("Couldn't put the text back: %1 has no window open any more.").arg(app);
    case Replaced::NotInFront:
        return QStringLiteral("Couldn't put the text back: %1 didn't come to the front, so nothing was pasted.").arg(app);
    case Replaced::NoKeys:
        return QStringLiteral("Couldn't put the text back: this session doesn't let Mivel press keys.");
    }
    return {};
}

} // namespace mivel
