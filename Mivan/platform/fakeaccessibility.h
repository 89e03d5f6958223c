#pragma once

#include "platform/accessibility.h"

#include <QHash>

namespace mivel {

// Test double: frames by process id (0 for "any") and documents by frame path.
class FakeAccessibility final : public Accessibility
{
public:
    QHash<qint32, ActiveFrame> frames;
    QHash<QString, QString> documents;
    QHash<QString, QList<AccessibleRef>> tree;

    QCoro::Task<std::optional<ActiveFrame>> activeFrame(qint32 pid) override
    {
        if (auto it = frames.constFind(pid); it != frames.constEnd())
            co_return *it;
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> documentUrl(AccessibleRef frame) override
    {
        if (auto it = documents.constFind(frame.path); it != documents.constEnd())
            co_return *it;
        co_return std::nullopt;
    }
    QCoro::Task<QList<AccessibleRef>> children(AccessibleRef element) override { co_return tree.value(element.path); }
};

} // namespace mivel
