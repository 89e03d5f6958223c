#include "platform/linuxselectionaccess.h"

#include "platform/dbuscall.h"
#include "platform/frontwindow.h"
#include "platform/inputsynthesizer.h"
#include "platform/windowcontrol.h"
#include "platform/x11connection.h"
#include "platform/xtestinput.h"

#include <QClipboard>
#include <QDBusArgument>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

namespace mivel {
namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kText = QStringLiteral("org.a11y.atspi.Text");
const QString kEditableText = QStringLiteral("org.a11y.atspi.EditableText");
// AT-SPI states (AtspiStateType)
constexpr int kStateEditable = 7;
constexpr int kStateFocused = 12;
constexpr int kStateShowing = 25;
constexpr quint32 kKeyV = 0x76; // XK_v

QDBusMessage methodCall(const AccessibleRef &element, const QString &interface, const QString &method)
{
    return QDBusMessage::createMethodCall(element.service, element.path, interface, method);
}

bool has(quint64 states, int state)
{
    return (states >> state) & 1u;
}

QClipboard *systemClipboard()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

LinuxSelectionAccess::LinuxSelectionAccess(QDBusConnection sessionBus, Accessibility &tree, FrontWindowSource *windows,
                                           WindowControl &control, X11Connection *x,
                                           std::shared_ptr<InputSynthesizer> keys, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(sessionBus), QStringLiteral("mivel-selection-"), kCallTimeout)
    , m_tree(tree)
    , m_windows(windows)
    , m_control(control)
    , m_x(x)
    , m_keys(std::move(keys))
{
}

LinuxSelectionAccess::~LinuxSelectionAccess() = default;

QCoro::Task<quint64> LinuxSelectionAccess::states(QDBusConnection bus, AccessibleRef element)
{
    QDBusMessage ask = methodCall(element, kAccessible, QStringLiteral("GetState"));
    auto reply = co_await dbus::call(bus, ask, kCallTimeout);
    if (!reply)
        co_return quint64(0);
    QList<uint> words;
    const QVariant first = dbus::firstArgument(*reply).value_or(QVariant());
    if (first.canConvert<QDBusArgument>())
        first.value<QDBusArgument>() >> words;
    else
        words = first.value<QList<uint>>();
    quint64 bits = 0;
    if (!words.isEmpty())
        bits |= words.at(0);
    if (words.size() > 1)
        bits |= quint64(words.at(1)) << 32;
    co_return bits;
}

std::optional<QString> LinuxSelectionAccess::primarySelection()
{
    QClipboard *clipboard = systemClipboard();
    if (!clipboard || !clipboard->supportsSelection())
        return std::nullopt;
    const QString text = clipboard->text(QClipboard::Selection);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<qint32> primarySelectionOwner(X11Connection &x)
{
    auto *reply = xcb_get_selection_owner_reply(x.get(), xcb_get_selection_owner(x.get(), XCB_ATOM_PRIMARY), nullptr);
    if (!reply)
        return std::nullopt;
    const xcb_window_t owner = reply->owner;
    std::free(reply);
    if (owner == XCB_WINDOW_NONE)
        return std::nullopt;
    const qint32 pid = x.processOf(owner);
    if (pid <= 0)
        return std::nullopt;
    return pid;
}

std::optional<qint32> LinuxSelectionAccess::primaryOwner()
{
    if (!m_x)
        return std::nullopt;
    return primarySelectionOwner(*m_x);
}

QCoro::Task<std::optional<TextSpot>> LinuxSelectionAccess::focusedSelection(qint32 pid)
{
    QPointer self(this);
    QCoro::Task<std::optional<ActiveFrame>> finding = m_tree.activeFrame(pid);
    const std::optional<ActiveFrame> frame = co_await std::move(finding);
    if (!self || !frame)
        co_return std::nullopt;
    QCoro::Task<std::optional<QDBusConnection>> connecting = m_bus.connection();
    auto connection = co_await std::move(connecting);
    if (!self || !connection)
        co_return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    // Depth first, through showing elements only: the focused one is on screen.
    QList<std::pair<AccessibleRef, int>> stack{{frame->frame, 0}};
    int visited = 0;
    while (!stack.isEmpty() && visited < kMostNodes && clock.elapsed() < kSearchLimit.count()) {
        const auto [node, depth] = stack.takeLast();
        ++visited;
        QCoro::Task<quint64> reading = states(*connection, node);
        const quint64 bits = co_await std::move(reading);
        if (!self)
            co_return std::nullopt;
        if (depth > 0 && !has(bits, kStateShowing))
            continue;
        if (has(bits, kStateFocused)) {
            QDBusMessage countAsk = methodCall(node, kText, QStringLiteral("GetNSelections"));
            auto count = co_await dbus::call(*connection, countAsk, kCallTimeout);
            if (!self)
                co_return std::nullopt;
            if (!count || dbus::firstArgument(*count).value_or(QVariant()).toInt() < 1)
                co_return std::nullopt;
            QDBusMessage ask = methodCall(node, kText, QStringLiteral("GetSelection"));
            ask << 0;
            auto range = co_await dbus::call(*connection, ask, kCallTimeout);
            if (!self || !range || range->arguments().size() < 2)
                co_return std::nullopt;
            const qint32 start = range->arguments().at(0).toInt();
            const qint32 end = range->arguments().at(1).toInt();
            if (end <= start)
                co_return std::nullopt;
            QCoro::Task<std::optional<QString>> reading = textBetween(node, start, end);
            const std::optional<QString> text = co_await std::move(reading);
            if (!self || !text || text->isEmpty())
                co_return std::nullopt;
            co_return TextSpot{node, start, end, *text, has(bits, kStateEditable)};
        }
        if (depth >= kDeepest)
            continue;
        QDBusMessage childrenAsk = methodCall(node, kAccessible, QStringLiteral("GetChildren"));
        auto children = co_await dbus::call(*connection, childrenAsk, kCallTimeout);
        if (!self)
            co_return std::nullopt;
        if (!children)
            continue;
        const QList<AccessibleRef> list = accessibleRefs(dbus::firstArgument(*children).value_or(QVariant()));
        // Pushed last-first, so the first child is looked at first.
        for (auto it = list.crbegin(); it != list.crend(); ++it)
            stack.append({*it, depth + 1});
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> LinuxSelectionAccess::textBetween(AccessibleRef element, qint32 start, qint32 end)
{
    QPointer self(this);
    QCoro::Task<std::optional<QDBusConnection>> connecting = m_bus.connection();
    auto connection = co_await std::move(connecting);
    if (!self || !connection)
        co_return std::nullopt;
    QDBusMessage ask = methodCall(element, kText, QStringLiteral("GetText"));
    ask << start << end;
    auto reply = co_await dbus::call(*connection, ask, kCallTimeout);
    if (!reply)
        co_return std::nullopt;
    const std::expected<QVariant, QString> text = dbus::firstArgument(*reply);
    if (!text)
        co_return std::nullopt;
    co_return text->toString();
}

QCoro::Task<bool> LinuxSelectionAccess::editCall(QDBusConnection bus, QDBusMessage call)
{
    auto reply = co_await dbus::call(bus, call, kCallTimeout);
    co_return reply && dbus::firstArgument(*reply).value_or(QVariant(false)).toBool();
}

QCoro::Task<bool> LinuxSelectionAccess::replaceText(AccessibleRef element, qint32 start, qint32 end, QString text)
{
    QPointer self(this);
    QCoro::Task<std::optional<QDBusConnection>> connecting = m_bus.connection();
    auto connection = co_await std::move(connecting);
    if (!self || !connection)
        co_return false;
    // What is there now, to put back should the new text not go in.
    QCoro::Task<std::optional<QString>> reading = textBetween(element, start, end);
    const std::optional<QString> before = co_await std::move(reading);
    if (!self || !before)
        co_return false;
    QDBusMessage remove = methodCall(element, kEditableText, QStringLiteral("DeleteText"));
    remove << start << end;
    QCoro::Task<bool> removing = editCall(*connection, remove);
    if (!co_await std::move(removing) || !self)
        co_return false;
    // AT-SPI counts characters, not UTF-16 units.
    QDBusMessage insert = methodCall(element, kEditableText, QStringLiteral("InsertText"));
    insert << start << text << qint32(text.toUcs4().size());
    QCoro::Task<bool> inserting = editCall(*connection, insert);
    if (co_await std::move(inserting))
        co_return true;
    if (!self)
        co_return false;
    // The new text didn't go in: the user's text goes back, selected again, so that a paste
    // replaces it rather than adding beside it.
    QDBusMessage restore = methodCall(element, kEditableText, QStringLiteral("InsertText"));
    restore << start << *before << qint32(before->toUcs4().size());
    QCoro::Task<bool> restoring = editCall(*connection, restore);
    if (!co_await std::move(restoring)) {
        qWarning("The selected text was taken out of the element and couldn't be put back.");
        co_return false;
    }
    if (!self)
        co_return false;
    QDBusMessage select = methodCall(element, kText, QStringLiteral("SetSelection"));
    select << qint32(0) << start << end;
    QCoro::Task<bool> selecting = editCall(*connection, select);
    if (!co_await std::move(selecting) && self) {
        QDBusMessage add = methodCall(element, kText, QStringLiteral("AddSelection"));
        add << start << end;
        QCoro::Task<bool> adding = editCall(*connection, add);
        (void)co_await std::move(adding);
    }
    co_return false;
}

ClipboardContents LinuxSelectionAccess::clipboard()
{
    ClipboardContents contents;
    QClipboard *clipboard = systemClipboard();
    if (!clipboard)
        return contents;
    const QMimeData *data = clipboard->mimeData(QClipboard::Clipboard);
    if (!data)
        return contents;
    for (const QString &format : data->formats())
        contents.formats.append({format, data->data(format)});
    return contents;
}

void LinuxSelectionAccess::setClipboard(const ClipboardContents &contents)
{
    QClipboard *clipboard = systemClipboard();
    if (!clipboard)
        return;
    if (contents.formats.isEmpty()) {
        clipboard->clear(QClipboard::Clipboard);
        return;
    }
    auto *data = new QMimeData;
    for (const auto &[format, bytes] : contents.formats)
        data->setData(format, bytes);
    clipboard->setMimeData(data, QClipboard::Clipboard);
}

void LinuxSelectionAccess::setClipboardText(const QString &text)
{
    if (QClipboard *clipboard = systemClipboard())
        clipboard->setText(text, QClipboard::Clipboard);
}

std::optional<qint32> LinuxSelectionAccess::frontPid()
{
    if (!m_windows)
        return std::nullopt;
    const std::optional<FrontWindow> window = m_windows->activeWindow();
    if (!window || window->pid <= 0)
        return std::nullopt;
    return window->pid;
}

bool LinuxSelectionAccess::activate(qint32 pid)
{
    if (frontPid() == std::optional<qint32>(pid))
        return true;
    return m_control.activate(pid);
}

QCoro::Task<bool> LinuxSelectionAccess::pasteKey()
{
    if (!m_keys)
        m_keys = std::make_shared<XTestInput>();
    std::shared_ptr<InputSynthesizer> keys = m_keys;
    const InputSynthesizer::Modifiers control(InputSynthesizer::Modifier::Control);
    QCoro::Task<std::expected<void, QString>> pressing = keys->pressKey(kKeyV, control);
    const std::expected<void, QString> pressed = co_await std::move(pressing);
    co_return pressed.has_value();
}

} // namespace mivel
