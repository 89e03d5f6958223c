#include "voice/meetingnotes.h"

#include "app/clocktext.h"
#include "app/futurewatch.h"
#include "app/log.h"
#include "app/privatestore.h"
#include "app/relativedate.h"
#include "platform/signalwait.h"
#include "voice/dictationpcm.h"
#include "voice/meetingfile.h"
#include "voice/meetingrecognizer.h"
#include "voice/textrules.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

#include <cstring>

namespace mivel {

namespace {

using namespace std::chrono_literals;

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The time to `until`, at least a millisecond: a wait of zero would wait without limit.
std::chrono::milliseconds left(std::chrono::steady_clock::time_point until)
{
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    return std::max(rest, std::chrono::milliseconds(1));
}

} // namespace

// One side of the meeting: its recognizer and what it answered.
struct MeetingNotes::Side {
    QString speaker;
    std::unique_ptr<MeetingRecognizer> recognizer;
    std::optional<std::pair<bool, QString>> loaded;
    std::optional<QString> flushed;
};

MeetingNotes::MeetingNotes(Ports ports, QObject *parent)
    : MeetingNotesSource(parent)
    , m_ports(std::move(ports))
{
    m_writer.setMaxThreadCount(1);
}

MeetingNotes::~MeetingNotes()
{
    stopCapture();
    dropRecognizers();
    m_writer.waitForDone();
}

QString MeetingNotes::fileName(const QDateTime &started, const QString &title, int number)
{
    return meetingFileName(started, title, number);
}

QString MeetingNotes::chooseFile() const
{
    const QString folder = QDir(m_ports.folder).filePath(QStringLiteral("meetings"));
    QDir().mkpath(folder);
    for (int number = 1;; ++number) {
        const QString path = QDir(folder).filePath(fileName(*m_started, m_title, number));
        if (!QFileInfo::exists(path))
            return path;
    }
}

std::optional<QString> MeetingNotes::fileURL() const
{
    if (!m_started || m_file.isEmpty())
        return std::nullopt;
    QDir().mkpath(QFileInfo(m_file).path());
    return m_file;
}

QString MeetingNotes::transcript() const
{
    const QLocale locale;
    QStringList rows;
    rows.reserve(m_lines.size());
    for (const Line &line : m_lines)
        rows << u'[' + clockText(line.at.time(), locale) + QStringLiteral("] ") + line.speaker
                    + QStringLiteral(": ") + line.text;
    return rows.join(u'\n');
}

QByteArray MeetingNotes::fileText() const
{
    const QString when = m_started ? shortDateMinutesTime(*m_started) : QString();
    return (m_title + QStringLiteral(" \u2014 ") + when + QStringLiteral("\n\n") + transcript()).toUtf8();
}

QFuture<std::expected<void, QString>> MeetingNotes::save()
{
    const std::optional<QString> file = fileURL();
    if (!file || m_lines.isEmpty())
        return QtFuture::makeReadyFuture(std::expected<void, QString>());
    QFuture<std::expected<void, QString>> writing = QtConcurrent::run(
        &m_writer, [path = *file, bytes = fileText()] { return writeFileAtomically(path, bytes, FileMode::OwnerOnly); });
    const int meeting = m_meeting;
    whenFinished(this, writing, [this, meeting](const std::expected<void, QString> &written) {
        if (meeting != m_meeting)
            return;
        if (written) {
            if (m_saveError) {
                m_saveError.reset();
                if (m_problem && m_problem->startsWith(QStringLiteral("The transcript couldn't be saved")))
                    setProblem(std::nullopt);
            }
            return;
        }
        logLine(QStringLiteral("The meeting transcript couldn't be saved: ") + written.error());
        m_saveError = written.error();
        setProblem(QStringLiteral("The transcript couldn't be saved: ") + written.error());
    });
    return writing;
}

qint64 MeetingNotes::waitingSamples() const
{
    qint64 total = 0;
    for (const Side *side : {m_you.get(), m_others.get()})
        if (side)
            total += side->recognizer->waitingSamples();
    return total;
}

qint64 MeetingNotes::droppedSamples() const
{
    qint64 total = 0;
    for (const Side *side : {m_you.get(), m_others.get()})
        if (side)
            total += side->recognizer->droppedSamples();
    return total;
}

void MeetingNotes::setProblem(std::optional<QString> problem)
{
    if (m_problem == problem)
        return;
    m_problem = std::move(problem);
    Q_EMIT changed();
}

void MeetingNotes::append(const QString &speaker, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!m_active || dictation::characterCount(trimmed) < 2)
        return;
    const QDateTime at = m_ports.now();
    m_lines.append(Line{at, speaker, trimmed});
    if (m_memory.remember && !(m_memory.paused && m_memory.paused()))
        m_memory.remember(at, m_title, speaker + QStringLiteral(": ") + trimmed);
    if (m_lines.size() % kSaveEvery == 0)
        (void)save();
    Q_EMIT changed();
}

void MeetingNotes::forget(const QDateTime &since)
{
    if (!m_active)
        return;
    const qsizetype before = m_lines.size();
    m_lines.removeIf([&](const Line &line) { return line.at >= since; });
    if (m_lines.size() != before)
        Q_EMIT changed();
}

void MeetingNotes::setOwnSpeech(bool speaking)
{
    if (!speaking && m_ownSpeech.load())
        m_ownSpeechUntil = steadyMs() + kOwnSpeechTail.count();
    m_ownSpeech = speaking;
}

bool MeetingNotes::ownSpeechNow() const
{
    return m_ownSpeech.load() || steadyMs() < m_ownSpeechUntil.load();
}

void MeetingNotes::stopCapture()
{
    if (m_microphone) {
        m_microphone->stop();
        m_microphone.reset();
    }
    if (m_callSound) {
        m_callSound->stop();
        m_callSound.reset();
    }
}

void MeetingNotes::dropRecognizers()
{
    m_you.reset();
    m_others.reset();
}

QCoro::Task<std::expected<void, QString>> MeetingNotes::start(std::optional<QString> title)
{
    QPointer<MeetingNotes> self(this);
    // A start or a stop still under way finishes first: this start then either finds the
    // meeting running or begins a new one, and never answers for a recorder about to go idle.
    while (self && (m_starting || m_stopping))
        co_await SignalWait(5s).on(this, &MeetingNotes::progressed);
    if (!self)
        co_return std::unexpected(QStringLiteral("Meeting notes stopped."));
    if (m_active)
        co_return std::expected<void, QString>{};
    m_starting = true;
    const int meeting = ++m_meeting;
    const QString given = title ? title->trimmed() : QString();
    m_title = given.isEmpty() ? QStringLiteral("Meeting") : given;
    m_started = m_ports.now();
    m_lines.clear();
    m_problem.reset();
    m_saveError.reset();
    m_microphoneRefusal.reset();
    m_callStarted = false;
    m_callRefusal.reset();
    m_active = true;
    m_file = chooseFile();
    Q_EMIT changed();

    auto makeSide = [this, meeting](const QString &speaker) {
        auto side = std::make_unique<Side>();
        side->speaker = speaker;
        side->recognizer = std::make_unique<MeetingRecognizer>(m_ports.transcriber());
        Side *s = side.get();
        // Answers still queued when the side goes are dropped with its recognizer.
        MeetingRecognizer *recognizer = s->recognizer.get();
        connect(recognizer, &MeetingRecognizer::loaded, recognizer, [this, s](bool ok, const QString &reason) {
            s->loaded = std::make_pair(ok, reason);
            Q_EMIT progressed();
        });
        connect(recognizer, &MeetingRecognizer::passage, recognizer,
                [this, speaker](const QString &words) { append(speaker, words); });
        connect(recognizer, &MeetingRecognizer::flushed, recognizer, [this, s](const QString &words) {
            s->flushed = words;
            Q_EMIT progressed();
        });
        s->recognizer->load();
        (void)meeting;
        return side;
    };
    m_you = makeSide(QString::fromLatin1(kYou));
    if (m_ports.callSound)
        m_others = makeSide(QString::fromLatin1(kOthers));

    // Gives up the start: nothing of it keeps running; the title and the emptied lines stay.
    auto fail = [this](const QString &reason) -> std::expected<void, QString> {
        stopCapture();
        dropRecognizers();
        m_active = false;
        m_started.reset();
        m_file.clear();
        m_starting = false;
        Q_EMIT changed();
        Q_EMIT progressed();
        return std::unexpected(reason);
    };

    while (self && m_you && !m_you->loaded)
        co_await SignalWait(60s).on(this, &MeetingNotes::progressed);
    if (!self)
        co_return std::unexpected(QStringLiteral("Meeting notes stopped."));
    if (!m_you->loaded->first)
        co_return fail(QStringLiteral("Meeting notes can't listen: ") + m_you->loaded->second + u'.');

    // The microphone: the start waits for its first sound or its refusal.
    std::optional<QString> micAnswer;
    auto answered = std::make_shared<std::atomic<bool>>(false);
    m_microphone = m_ports.microphone();
    MeetingRecognizer *you = m_you->recognizer.get();
    auto converter = std::make_shared<std::unique_ptr<PcmConverter>>();
    m_microphone->start(
        [this, you, converter, answered, meeting](std::span<const float> samples, int rate) {
            if (!*converter || (*converter)->format().rate != rate)
                *converter = std::make_unique<PcmConverter>(PcmFormat{PcmFormat::Sample::Float, rate, 1});
            QByteArray bytes(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size_bytes()));
            const PcmConverter::Out out = (*converter)->push(bytes);
            you->feed(std::span<const qint16>(out.samples.constData(), size_t(out.samples.size())));
            if (!answered->exchange(true))
                QMetaObject::invokeMethod(this, [this, meeting] {
                    if (meeting == m_meeting)
                        Q_EMIT progressed();
                }, Qt::QueuedConnection);
        },
        [this, meeting, answered](const QString &reason) {
            const bool first = !answered->exchange(true);
            QMetaObject::invokeMethod(this, [this, meeting, reason, first] {
                if (meeting != m_meeting)
                    return;
                if (first) {
                    m_microphoneRefusal = reason;
                    Q_EMIT progressed();
                } else if (m_active) {
                    setProblem(QStringLiteral("Your microphone stopped: ") + reason + u'.');
                }
            }, Qt::QueuedConnection);
        });
    {
        const auto until = std::chrono::steady_clock::now() + m_ports.microphoneWait;
        while (self && !answered->load() && std::chrono::steady_clock::now() < until)
            co_await SignalWait(left(until)).on(this, &MeetingNotes::progressed);
        // A refusal posted just now.
        if (self && answered->load() && !m_microphoneRefusal)
            co_await SignalWait::nextTurn();
    }
    if (!self)
        co_return std::unexpected(QStringLiteral("Meeting notes stopped."));
    if (m_microphoneRefusal) {
        const QString reason = *std::exchange(m_microphoneRefusal, std::nullopt);
        co_return fail(QStringLiteral("Meeting notes can't use the microphone: ") + reason + u'.');
    }

    // The call's sound. Its failure leaves the microphone alone.
    if (m_others) {
        while (self && m_others && !m_others->loaded)
            co_await SignalWait(60s).on(this, &MeetingNotes::progressed);
        if (!self)
            co_return std::unexpected(QStringLiteral("Meeting notes stopped."));
        if (m_others && m_others->loaded->first) {
            m_callSound = m_ports.callSound();
            MeetingRecognizer *others = m_others->recognizer.get();
            auto ownSpeech = [this] { return ownSpeechNow(); };
            m_callSound->start(
                [others, ownSpeech](std::span<const qint16> samples) {
                    if (!ownSpeech()) {
                        others->feed(samples);
                        return;
                    }
                    // The app's own voice: heard as silence, so the passage ends as after a pause.
                    const std::vector<qint16> quiet(samples.size(), 0);
                    others->feed(std::span<const qint16>(quiet));
                },
                [this, meeting] {
                    QMetaObject::invokeMethod(this, [this, meeting] {
                        if (meeting == m_meeting) {
                            m_callStarted = true;
                            Q_EMIT progressed();
                        }
                    }, Qt::QueuedConnection);
                },
                [this, meeting](const QString &reason) {
                    QMetaObject::invokeMethod(this, [this, meeting, reason] {
                        if (meeting != m_meeting)
                            return;
                        m_callRefusal = reason;
                        if (m_active && !m_starting)
                            setProblem(QStringLiteral("Only your microphone is transcribed (") + reason
                                       + QStringLiteral(")."));
                        Q_EMIT progressed();
                    }, Qt::QueuedConnection);
                });
            const auto until = std::chrono::steady_clock::now() + 5s;
            while (self && !m_callStarted && !m_callRefusal && std::chrono::steady_clock::now() < until)
                co_await SignalWait(left(until)).on(this, &MeetingNotes::progressed);
            if (!self)
                co_return std::unexpected(QStringLiteral("Meeting notes stopped."));
            if (m_callRefusal) {
                if (m_callSound) {
                    m_callSound->stop();
                    m_callSound.reset();
                }
                setProblem(QStringLiteral("Only your microphone is transcribed (") + *m_callRefusal
                           + QStringLiteral(")."));
            } else if (!m_callStarted) {
                setProblem(QStringLiteral("Only your microphone is transcribed (the sound server didn't answer)."));
            }
        } else if (m_others) {
            setProblem(QStringLiteral("Only your microphone is transcribed (") + m_others->loaded->second
                       + QStringLiteral(")."));
        }
    }
    m_starting = false;
    Q_EMIT changed();
    Q_EMIT progressed();
    co_return std::expected<void, QString>{};
}

QCoro::Task<void> MeetingNotes::stop()
{
    QCoro::Task<QString> stopping = stopNotes();
    (void)co_await std::move(stopping);
}

QCoro::Task<QString> MeetingNotes::stopNotes()
{
    if (!m_active || m_stopping)
        co_return transcript();
    QPointer<MeetingNotes> self(this);
    m_stopping = true;
    Q_EMIT changed();
    // A start still under way finishes first, so nothing it begins outlives this stop.
    while (self && m_starting)
        co_await SignalWait(5s).on(this, &MeetingNotes::progressed);
    if (!self)
        co_return QString();
    if (!m_active) {
        m_stopping = false;
        Q_EMIT changed();
        Q_EMIT progressed();
        co_return transcript();
    }
    stopCapture();
    Side *sides[] = {m_you.get(), m_others.get()};
    for (Side *side : sides)
        if (side) {
            side->flushed.reset();
            side->recognizer->flush();
        }
    // Every passage decoded before the flush has come by the time it answers.
    const auto until = std::chrono::steady_clock::now() + 60s;
    auto waiting = [&] {
        for (Side *side : sides)
            if (side && !side->flushed)
                return true;
        return false;
    };
    while (self && waiting() && std::chrono::steady_clock::now() < until)
        co_await SignalWait(left(until)).on(this, &MeetingNotes::progressed);
    if (!self)
        co_return QString();
    for (Side *side : sides) {
        if (!side)
            continue;
        if (side->flushed)
            append(side->speaker, *side->flushed);
        else
            logLine(QStringLiteral("Meeting notes: the recognizer of \"%1\" didn't finish in time.").arg(side->speaker));
        if (const qint64 dropped = side->recognizer->droppedSamples())
            logLine(QStringLiteral("Meeting notes: %1 s of \"%2\" were skipped, the recognizer fell behind.")
                        .arg(dropped / PassageCut::kRate)
                        .arg(side->speaker));
    }
    dropRecognizers();
    m_active = false;
    QFuture<std::expected<void, QString>> writing = save();
    co_await writing;
    if (!self)
        co_return QString();
    m_stopping = false;
    Q_EMIT changed();
    Q_EMIT progressed();
    co_return transcript();
}

void MeetingNotes::quit()
{
    if (!m_active)
        return;
    for (Side *side : {m_you.get(), m_others.get()})
        if (side)
            side->recognizer->hurry();
    stopCapture();
    for (Side *side : {m_you.get(), m_others.get()})
        if (side)
            append(side->speaker, side->recognizer->flushNow());
    dropRecognizers();
    save().waitForFinished();
}

} // namespace mivel
