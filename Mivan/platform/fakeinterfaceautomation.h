#pragma once

#include "platform/interfaceautomation.h"

#include <QHash>
#include <QStringList>

#include <functional>

namespace mivel {

// Test double: a tree of elements by path, all on one service, and a record of what was done
// to them.
class FakeInterfaceAutomation final : public InterfaceAutomation
{
public:
    struct Element {
        QString role; // "AXButton"
        ElementTexts texts;
        QStringList children; // paths
        bool pressWorks = true;
        bool focusWorks = true;
        bool setTextWorks = true;
        std::optional<QRect> rect;

        static Element of(QString role, ElementTexts texts = {}, QStringList children = {})
        {
            Element element;
            element.role = std::move(role);
            element.texts = std::move(texts);
            element.children = std::move(children);
            return element;
        }
    };

    static inline const QString kService = QStringLiteral(":1.42");

    bool isAvailable = true;
    QHash<QString, Element> elements;      // by path
    QHash<qint32, QString> windowsByPid;   // the focused window of each process
    QHash<qint32, QString> menuBarsByPid;
    // Called after each press with the pressed path.
    std::function<void(const QString &)> onPress;

    QStringList pressed;
    QStringList focused;
    QList<std::pair<QString, QString>> textsSet; // path, text
    int calls = 0;

    static AccessibleRef ref(const QString &path) { return {kService, path}; }

    QCoro::Task<bool> available() override { co_return isAvailable; }
    std::optional<bool> lastKnownAvailable() const override { return isAvailable; }

    QCoro::Task<std::optional<AccessibleRef>> focusedWindow(qint32 pid) override
    {
        ++calls;
        if (!isAvailable || !windowsByPid.contains(pid))
            co_return std::nullopt;
        co_return ref(windowsByPid.value(pid));
    }
    QCoro::Task<std::optional<AccessibleRef>> menuBar(qint32 pid) override
    {
        ++calls;
        if (!isAvailable || !menuBarsByPid.contains(pid))
            co_return std::nullopt;
        co_return ref(menuBarsByPid.value(pid));
    }
    QCoro::Task<QString> role(AccessibleRef element) override
    {
        ++calls;
        co_return elements.value(element.path).role;
    }
    QCoro::Task<ElementTexts> texts(AccessibleRef element) override
    {
        ++calls;
        co_return elements.value(element.path).texts;
    }
    QCoro::Task<std::optional<QString>> title(AccessibleRef element) override
    {
        ++calls;
        co_return elements.value(element.path).texts.title;
    }
    QCoro::Task<QList<AccessibleRef>> children(AccessibleRef element) override
    {
        ++calls;
        QList<AccessibleRef> list;
        for (const QString &path : elements.value(element.path).children)
            list << ref(path);
        co_return list;
    }
    QCoro::Task<bool> press(AccessibleRef element) override
    {
        ++calls;
        const bool works = elements.contains(element.path) && elements.value(element.path).pressWorks;
        if (works)
            pressed << element.path;
        if (works && onPress)
            onPress(element.path);
        co_return works;
    }
    QCoro::Task<bool> focus(AccessibleRef element) override
    {
        ++calls;
        const bool works = elements.contains(element.path) && elements.value(element.path).focusWorks;
        if (works)
            focused << element.path;
        co_return works;
    }
    QCoro::Task<bool> setText(AccessibleRef element, QString text) override
    {
        ++calls;
        const bool works = elements.contains(element.path) && elements.value(element.path).setTextWorks;
        if (works)
            textsSet.append({element.path, text});
        co_return works;
    }
    QCoro::Task<std::optional<QRect>> screenRect(AccessibleRef element) override
    {
        ++calls;
        co_return elements.value(element.path).rect;
    }
};

} // namespace mivel
