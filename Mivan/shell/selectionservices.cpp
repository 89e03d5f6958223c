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
    co_return co_await reader->capture(FrontAppReader::FileSelection::Skip);
}

QCoro::Task<std::optional<SelectedText>> capture(QPointer<Selections> selections)
{
    if (!selections)
        co_return std::nullopt;
    co_return co_await selections->capture();
}

QCoro::Task<bool> replace(QPointer<Selections> selections, DesktopNotifications *notices, Chat::Selection selection,
                          QString text)
{
    if (!selections)
        co_return false;
    const Selections::Replaced replaced = co_await selections->replace(
        SelectedText{selection.text, selection.app, selection.desktopId, selection.pid, selection.spot}, text);
    const QString problem = Selections::problem(replaced, selection.app);
    if (problem.isEmpty())
        co_return true;
    if (notices)
        notices->post({QStringLiteral("Couldn't put the text back"), problem});
    co_return false;
}

} // namespace

SelectionServices::SelectionServices(DesktopServices &desktop)
    : access(QDBusConnection::sessionBus(), desktop.accessibility, desktop.windows.get(), desktop.windowControl)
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
