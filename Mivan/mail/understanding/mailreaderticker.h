#pragma once

// MailReaderTicker: starts a scheduled reading pass of the mailbox reader every minute (force
// off, at most 200 mails) while mail understanding is on. A tick while a pass runs, or while the
// gate is closed, starts nothing; the reader's own rest and look-back budget still apply.

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace mivel {

class MailUnderstander;

class MailReaderTicker : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kEvery{60'000};

    // `enabled`: the gate (understandingEnabled over the app's settings).
    MailReaderTicker(MailUnderstander &reader, std::function<bool()> enabled, QObject *parent = nullptr);

    // Ticks every `every`, the first one after `every`.
    void start(std::chrono::milliseconds every = kEvery);
    void stop();
    [[nodiscard]] bool active() const { return m_timer.isActive(); }

    // One scheduled pass, unless the gate is closed or a pass is under way; whether one started.
    bool tick();

Q_SIGNALS:
    // A pass this ticker started has ended with `read` mails recorded.
    void passEnded(int read);

private:
    MailUnderstander &m_reader;
    std::function<bool()> m_enabled;
    QTimer m_timer;
};

} // namespace mivel
