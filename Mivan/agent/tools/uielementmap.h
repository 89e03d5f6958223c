#pragma once

// The element map of the interface tools: a walk of an application's focused window that keeps
// the controls and labels, numbers them "e1", "e2"… in walk order, and remembers per application
// which element each id stands for, so that ui_click and ui_type can act on an id later.

#include "platform/interfaceautomation.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace mivel {

// One kept element.
struct UiElement {
    QString id;            // "e" and its number in walk order, from 1
    AccessibleRef element; // where it lives in the accessibility tree
    QString role;          // its role without "AX": "Button", "StaticText"
    QString label;         // its title, description, value, placeholder or help; may be empty
    bool operator==(const UiElement &) const = default;
};

class UiElementMap
{
public:
    static constexpr int kListLimit = 160; // elements one ui_elements answer lists
    static constexpr int kDeepest = 30;    // levels below the window that are visited (0 to 29)
    static constexpr qsizetype kValueLength = 80;

    // The 15 roles a walk keeps ("AXButton", "AXTextField", …).
    [[nodiscard]] static const QSet<QString> &keptRoles();

    // Whether the walk should end now (the call was stopped, or it ran out of time); it then
    // answers the elements listed so far.
    using StopCheck = std::function<bool()>;

    // Walks the focused window of the application and answers at most `limit` kept elements in
    // depth-first order (each element before its children). Replaces the application's ids with
    // the new ones; when the application shows no window, answers nothing and keeps its old ids.
    [[nodiscard]] QCoro::Task<QList<UiElement>> build(std::shared_ptr<InterfaceAutomation> automation, qint32 pid,
                                                      int limit, StopCheck stop = {});

    // The element stored under `id` by the last walk of the application.
    [[nodiscard]] std::optional<AccessibleRef> lookup(qint32 pid, const QString &id) const;

    // The label an element with these texts gets: the first present of title, description,
    // value (cut to its first 80 characters), placeholder and help; empty when none is.
    [[nodiscard]] static QString labelFor(const ElementTexts &texts);

private:
    mutable QMutex m_lock; // guards m_byApp
    QHash<qint32, QHash<QString, AccessibleRef>> m_byApp;
};

} // namespace mivel
