#include "shell/selectionservices.h"

#include "platform/desktopnotifications.h"
#include "shell/desktopservices.h"

#include <QPointer>

namespace mivel {
namespace {

QCoro::Task<std::optional<FrontApp>> frontApp(QPointer<FrontAppReader> reader)
{
    if (!reader)
        co_return std::nullopt;
    QCoro::Task<std::optional<FrontApp>> capturing = reader->capture(FrontAppReader::FileSelection::Skip);
    std::optional<FrontApp> front = co_await std::move(capturing);
    co_return front;
}

QCoro::Task<std::optional<SelectedText>> capture(QPointer<Selections> selections)
{
    if (!selections)
        co_return std::nullopt;
    QCoro::Task<std::optional<SelectedText>> capturing = selections->capture();
    std::optional<SelectedText> selected = co_await std::move(capturing);
    co_return selected;
}

QCoro::Task<bool> replace(QPointer<Selections> selections, DesktopNotifications *notices, Chat::Selection selection,
                          QString text)
{
    if (!selections)
        co_return false;
    SelectedText selected{selection.text, selection.app, selection.desktopId, selection.pid, selection.spot};
    QCoro::Task<Selections::Replaced> replacing = selections->replace(std::move(selected), text);
    const Selections::Replaced replaced = co_await std::move(replacing);
    if (replaced == Selections::Replaced::Busy)
        co_return false;
    const QString problem = Selections::problem(replaced, selection.app);
    if (problem.isEmpty())
        co_return true;
    if (notices)
        notices->post({QStringLiteral("Couldn't put the text back"), problem});
    co_return false;
}

} // namespace

SelectionServices::SelectionServices(DesktopServices &desktop)
    : access(QDBusConnection::sessionBus(), desktop.accessibility, desktop.windows.get(), desktop.windowControl,
             desktop.windows ? &desktop.windows->connection() : nullptr)
    , selections(access, [reader = QPointer<FrontAppReader>(&desktop.front)] { return frontApp(reader); })
{
}

std::function<QCoro::Task<std::optional<SelectedText>>()> SelectionServices::captureHook()
{
    return [selections = QPointer<Selections>(&selections)] { return capture(selections); };
}

std::function<QCoro::Task<bool>(Chat::Selection, QString)> SelectionServices::replaceHook(DesktopNotifications *notices)
{
    return [selections = QPointer<Selections>(&selections), notices](Chat::Selection selection, QString text) {
        return replace(selections, notices, std::move(selection), std::move(text));
    };
}

} // namespace mivel
