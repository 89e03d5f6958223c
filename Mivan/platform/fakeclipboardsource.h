#pragma once

#include "platform/clipboardsource.h"

namespace mivel {

// Test double: copy() replaces the contents and moves the count on.
class FakeClipboardSource final : public ClipboardSource
{
public:
    void copy(const std::optional<QString> &text, const QStringList &types = {QStringLiteral("text/plain")})
    {
        m_text = text;
        m_formats = types;
        ++m_count;
    }

    qint64 changeCount() const override { return m_count; }
    QStringList formats() const override
    {
        ++formatReads;
        return m_formats;
    }
    std::optional<QString> text() const override
    {
        ++textReads;
        return m_text;
    }

    mutable int formatReads = 0;
    mutable int textReads = 0;

private:
    qint64 m_count = 0;
    QStringList m_formats;
    std::optional<QString> m_text;
};

} // namespace mivel
