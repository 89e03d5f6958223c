#pragma once

#include "platform/clipboardwriter.h"

#include <QStringList>

namespace mivel {

// Keeps what was written; `refuse` stands for a desktop that won't take it.
class FakeClipboardWriter final : public ClipboardWriter
{
public:
    bool writeText(const QString &text) override
    {
        if (refuse)
            return false;
        written << text;
        return true;
    }
    bool refuse = false;
    QStringList written;
};

} // namespace mivel
