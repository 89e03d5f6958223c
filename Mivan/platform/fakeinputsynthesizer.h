#pragma once

#include "platform/inputsynthesizer.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace mivel {

// Test double: records what would have been sent.
class FakeInputSynthesizer final : public InputSynthesizer
{
public:
    struct Key {
        quint32 symbol = 0;
        Modifiers modifiers;
        bool operator==(const Key &) const = default;
    };

    QList<Key> keys;
    QStringList typed; // one entry per typeText call
    QList<QPoint> clicks;
    std::optional<QString> failure; // when set, every call fails with it
    std::function<void()> afterType; // called after each typeText

    QCoro::Task<std::expected<void, QString>> pressKey(quint32 keySymbol, Modifiers modifiers) override
    {
        if (failure)
            co_return std::unexpected(*failure);
        keys.append({keySymbol, modifiers});
        co_return {};
    }
    QCoro::Task<std::expected<void, QString>> typeText(QString text) override
    {
        if (failure)
            co_return std::unexpected(*failure);
        typed << text;
        if (afterType)
            afterType();
        co_return {};
    }
    QCoro::Task<std::expected<void, QString>> click(QPoint point) override
    {
        if (failure)
            co_return std::unexpected(*failure);
        clicks << point;
        co_return {};
    }
};

} // namespace mivel
