#pragma once

#include "platform/textrecognizer.h"

#include <QMutex>

namespace mivel {

// Test double: answers the same lines (or failure) for every picture and keeps the sizes seen.
class FakeTextRecognizer final : public TextRecognizer
{
public:
    QList<RecognizedLine> lines;
    std::optional<QString> failure;

    std::expected<QList<RecognizedLine>, QString> recognizeLines(const QImage &image) override
    {
        QMutexLocker locker(&m_lock);
        sizes << image.size();
        if (failure)
            return std::unexpected(*failure);
        return lines;
    }

    QList<QSize> sizes;

private:
    QMutex m_lock;
};

} // namespace mivel
