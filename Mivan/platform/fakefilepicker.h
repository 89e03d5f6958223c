#pragma once

// The file picker's double: answers each pick with the next queued answer (unavailable when
// none is queued) and keeps the requests it was given.

#include "platform/filepicker.h"

#include <QList>

namespace mivel {

class FakeFilePicker final : public FilePicker
{
public:
    void queue(FilePickAnswer answer) { m_answers.append(std::move(answer)); }
    [[nodiscard]] const QList<FilePickRequest> &requests() const { return m_requests; }

    QCoro::Task<FilePickAnswer> pick(FilePickRequest request, QString) override
    {
        m_requests.append(request);
        FilePickAnswer answer = m_answers.isEmpty() ? FilePickAnswer{} : m_answers.takeFirst();
        co_return answer;
    }

private:
    QList<FilePickAnswer> m_answers;
    QList<FilePickRequest> m_requests;
};

} // namespace mivel
