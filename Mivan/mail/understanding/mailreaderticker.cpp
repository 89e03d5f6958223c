#include "mail/understanding/mailreaderticker.h"

#include "mail/understanding/mailunderstander.h"

namespace mivel {

MailReaderTicker::MailReaderTicker(MailUnderstander &reader, std::function<bool()> enabled, QObject *parent)
    : QObject(parent), m_reader(reader), m_enabled(std::move(enabled))
{
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

void MailReaderTicker::start(std::chrono::milliseconds every)
{
    m_timer.start(every);
}

void MailReaderTicker::stop()
{
    m_timer.stop();
}

bool MailReaderTicker::tick()
{
    if (!m_enabled || !m_enabled() || m_reader.running())
        return false;
    // The pass runs on its own; the ticker hears of its end while it still exists.
    QCoro::connect(m_reader.runNow(false, MailUnderstander::kScheduledLimit), this,
                   [this](int read) { Q_EMIT passEnded(read); });
    return true;
}

} // namespace mivel
