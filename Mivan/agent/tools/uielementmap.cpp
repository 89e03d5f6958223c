#include "agent/tools/uielementmap.h"

#include "agent/tools/textcut.h"

#include <QStack>

namespace mivel {

const QSet<QString> &UiElementMap::keptRoles()
{
    static const QSet<QString> roles{
        QStringLiteral("AXButton"),      QStringLiteral("AXTextField"),   QStringLiteral("AXTextArea"),
        QStringLiteral("AXCheckBox"),    QStringLiteral("AXRadioButton"), QStringLiteral("AXPopUpButton"),
        QStringLiteral("AXMenuButton"),  QStringLiteral("AXComboBox"),    QStringLiteral("AXSlider"),
        QStringLiteral("AXLink"),        QStringLiteral("AXTabGroup"),    QStringLiteral("AXCell"),
        QStringLiteral("AXStaticText"),  QStringLiteral("AXSearchField"), QStringLiteral("AXDisclosureTriangle"),
    };
    return roles;
}

QString UiElementMap::labelFor(const ElementTexts &texts)
{
    if (texts.title)
        return *texts.title;
    if (texts.description)
        return *texts.description;
    if (texts.value)
        return firstCharacters(*texts.value, kValueLength);
    if (texts.placeholder)
        return *texts.placeholder;
    if (texts.help)
        return *texts.help;
    return {};
}

QCoro::Task<QList<UiElement>> UiElementMap::build(std::shared_ptr<InterfaceAutomation> automation, qint32 pid,
                                                  int limit, StopCheck stop)
{
    QList<UiElement> listed;
    const std::optional<AccessibleRef> window = co_await automation->focusedWindow(pid);
    if (!window)
        co_return listed;

    QHash<QString, AccessibleRef> ids;
    // Depth first, parent before children: the children go on the stack last-first.
    QStack<std::pair<AccessibleRef, int>> pending;
    pending.push({*window, 0});
    while (!pending.isEmpty() && listed.size() < limit) {
        if (stop && stop())
            break;
        const auto [element, depth] = pending.pop();
        if (depth >= kDeepest)
            continue;
        // The children (when they will be visited) are asked for while the role is read.
        std::optional<QCoro::Task<QList<AccessibleRef>>> childrenCall;
        if (depth + 1 < kDeepest)
            childrenCall.emplace(automation->children(element));
        const QString role = co_await automation->role(element);
        if (keptRoles().contains(role)) {
            const QString label = labelFor(co_await automation->texts(element));
            if (role != QLatin1String("AXStaticText") || !label.isEmpty()) {
                const QString id = QStringLiteral("e%1").arg(listed.size() + 1);
                listed << UiElement{id, element, QString(role).remove(QStringLiteral("AX")), label};
                ids.insert(id, element);
            }
        }
        if (!childrenCall)
            continue;
        const QList<AccessibleRef> children = co_await std::move(*childrenCall);
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            pending.push({*it, depth + 1});
    }

    QMutexLocker locker(&m_lock);
    m_byApp.insert(pid, ids);
    co_return listed;
}

std::optional<AccessibleRef> UiElementMap::lookup(qint32 pid, const QString &id) const
{
    QMutexLocker locker(&m_lock);
    const auto app = m_byApp.constFind(pid);
    if (app == m_byApp.constEnd())
        return std::nullopt;
    const auto element = app->constFind(id);
    if (element == app->constEnd())
        return std::nullopt;
    return *element;
}

} // namespace mivel
