#include "voice/dictation.h"

#include "agent/chat/chat.h"
#include "agent/chat/turn.h"
#include "agent/panel/turnsummary.h"
#include "platform/signalwait.h"
#include "voice/speakabletext.h"
#include "voice/speaker.h"
#include "voice/textrules.h"
#include "voice/transcriber.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <cmath>
#include <utility>

namespace mivel {

using namespace std::chrono_literals;

namespace {

constexpr auto kCantHear = "Mivel can't hear anything. Check the input device and its level in the sound settings.";
constexpr auto kNothingCaught = "I didn't catch anything — click the mic and try again.";
constexpr auto kNoMicrophone = "No microphone found. Pick an input in the sound settings.";

qint64 steadyNow()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// The first `count` characters (whole code points).
QString firstCharacters(const QString &text, int count)
{
    const QList<uint> points = text.toUcs4();
    if (points.size() <= count)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), count);
}

// The last `count` characters (whole code points).
QString lastCharacters(const QString &text, int count)
{
    const QList<uint> points = text.toUcs4();
    if (points.size() <= count)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()) + (points.size() - count), count);
}

} // namespace

bool voiceFlag(SettingsStore &settings, const char *key)
{
    const auto value = settings.object(QString::fromLatin1(key));
    if (!value)
        return true;
    if (value->typeId() == QMetaType::Bool)
        return value->toBool();
    if (value->typeId() == QMetaType::QString) {
        const QString text = value->toString().trimmed().toLower();
        return !(text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("no")
                 || text == QLatin1String("off"));
    }
    return true;
}

Dictation::Dictation(DictationPorts ports, DictationTiming timing, QObject *parent)
    : QObject(parent)
    , m_ports(std::move(ports))
    , m_timing(timing)
{
    if (!m_ports.now)
        m_ports.now = steadyNow;
    if (!m_ports.settleTime)
        m_ports.settleTime = dictation::settleTime;
    m_lastWords = m_began = m_lastLoud = m_ports.now();
    m_watch.setInterval(m_timing.tick);
    m_watch.setTimerType(Qt::CoarseTimer);

    TranscriberThread &transcriber = m_ports.transcriber;
    connect(&transcriber, &TranscriberThread::heard, this, [this](int session, const QString &text, bool final) {
        if (session != m_session)
            return;
        heardText(text, session);
        if (final)
            m_finalHeard = true;
    });
    connect(&transcriber, &TranscriberThread::failed, this, [this](int session, const QString &reason) {
        if (session != m_session || !m_listening)
            return;
        log(QStringLiteral("speech model unavailable (") + reason + u')');
        stop();
        setProblem(speechModelProblem(reason), {});
    });
    connect(&transcriber, &TranscriberThread::prepared, this, [this](bool ok, const QString &reason) {
        if (!m_warmStarted)
            return;
        const double seconds = double(m_ports.now() - *m_warmStarted) / 1000.0;
        m_warmStarted.reset();
        if (ok) {
            log(QStringLiteral("speech model loaded in %1s").arg(seconds, 0, 'f', 1));
        } else {
            m_warmed = false;
            log(QStringLiteral("warm-up failed: ") + reason);
        }
    });
    if (Speaker *speaker = m_ports.speaker) {
        connect(speaker, &Speaker::speakingChanged, this, [this] {
            Q_EMIT speakingChanged();
            Q_EMIT stripChanged();
        });
        // What stopped a speech shows in the strip until dismissed or the next speech is heard.
        connect(speaker, &Speaker::problemChanged, this, [this, speaker] {
            const QString why = speaker->problem();
            if (!why.isEmpty())
                showProblem(why);
            else if (!m_speechProblem.isEmpty() && m_problem == m_speechProblem)
                dismissProblem();
            m_speechProblem = why;
        });
    }
    connect(&m_ports.settings, &SettingsStore::changed, this, [this](const QString &key) {
        if (key == QLatin1String(kVoiceEnabledKey))
            Q_EMIT voiceEnabledChanged();
    });
}

Dictation::~Dictation()
{
    if (m_input)
        m_input->stop();
}

// ---- what the views read ----

bool Dictation::canOpenSettings() const
{
    return !m_settingsPane.isEmpty() && static_cast<bool>(m_ports.openSettingsPane);
}

bool Dictation::speaking() const
{
    return m_ports.speaker && m_ports.speaker->speaking();
}

QString Dictation::strip() const
{
    if (m_overVoice || (speaking() && !m_listening))
        return QStringLiteral("speaking");
    if (m_listening)
        return QStringLiteral("listening");
    if (!m_problem.isEmpty())
        return QStringLiteral("problem");
    return {};
}

double Dictation::barHeight(float level, int index)
{
    return 4.0 + (double(level) * 18.0) * (0.5 + 0.5 * std::sin(0.9 * index));
}

QVariantList Dictation::barHeights() const
{
    QVariantList heights;
    for (int i = 0; i < 14; ++i)
        heights << barHeight(m_level, i);
    return heights;
}

bool Dictation::voiceEnabled() const
{
    return voiceFlag(m_ports.settings, kVoiceEnabledKey);
}

QString Dictation::micSymbol() const
{
    return m_listening ? QStringLiteral("mic.fill") : QStringLiteral("mic");
}

QString Dictation::micHelp() const
{
    if (m_listening)
        return QStringLiteral("Stop listening");
    if (!m_problem.isEmpty())
        return m_problem;
    return QStringLiteral("Talk instead of typing");
}

QString Dictation::speechModelProblem(const QString &detail)
{
    const QString trimmed = detail.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Mivel's speech model isn't installed: install the \"pocketsphinx-en-us\" package for "
                              "Mivel to understand speech.");
    return QStringLiteral("Mivel's speech model couldn't start (") + trimmed + QStringLiteral(").");
}

// ---- state ----

void Dictation::log(const QString &line) const
{
    if (m_ports.log)
        m_ports.log(line);
}

double Dictation::secondsSince(qint64 then) const
{
    return double(m_ports.now() - then) / 1000.0;
}

void Dictation::setListening(bool on)
{
    if (m_listening == on)
        return;
    m_listening = on;
    Q_EMIT listeningChanged();
    Q_EMIT micHelpChanged();
    Q_EMIT stripChanged();
}

void Dictation::setProblem(const QString &text, const QString &pane)
{
    const bool changed = text != m_problem || pane != m_settingsPane;
    m_problem = text;
    m_settingsPane = text.isEmpty() ? QString() : pane;
    if (!text.isEmpty())
        log(QStringLiteral("problem: ") + text);
    if (changed) {
        Q_EMIT problemChanged();
        Q_EMIT micHelpChanged();
        Q_EMIT stripChanged();
    }
}

void Dictation::setOverVoice(std::optional<QString> text)
{
    if (text == m_overVoice)
        return;
    m_overVoice = std::move(text);
    Q_EMIT overVoiceChanged();
    Q_EMIT stripChanged();
}

void Dictation::keepDraftAsBase()
{
    const QString draft = m_chat ? m_chat->draft() : QString();
    m_base = draft.isEmpty() ? QString() : draft + u' ';
}

void Dictation::setLevel(float level)
{
    if (level == m_level)
        return;
    m_level = level;
    Q_EMIT levelChanged();
}

void Dictation::dismissProblem()
{
    setProblem({}, {});
}

void Dictation::openSettings()
{
    if (canOpenSettings())
        m_ports.openSettingsPane(m_settingsPane);
}

void Dictation::stopSpeaking()
{
    if (m_ports.speaker)
        m_ports.speaker->stop();
}

// ---- capture ----

QCoro::Task<void> Dictation::start(Chat *chatArg, Start how)
{
    QPointer<Chat> chat(chatArg);
    if (!voiceEnabled())
        co_return;
    if (m_listening) {
        if (how.over)
            co_return;
        takeOver();
        m_held = how.held;
        co_return;
    }
    m_held = how.held;
    if (!how.keepingRestart) {
        m_woke = how.woke;
        m_followingUp = how.followUp;
        if (!how.woke) {
            m_onFirstWords = {};
            m_onNothingSaid = {};
        }
        m_restarted = false;
    }
    m_chat = chat;
    if (!chat)
        co_return;
    if (how.over) {
        if (!speaking())
            co_return; // the answer has already ended
    } else {
        setProblem({}, {});
    }

    std::unique_ptr<AudioInput> input = m_ports.openInput ? m_ports.openInput() : nullptr;
    if (!input) {
        setProblem(QString::fromUtf8(kNoMicrophone), QStringLiteral("Sound"));
        co_return;
    }
    const std::expected<PcmFormat, QString> format = input->start();
    if (!format) {
        setProblem(format.error(), QStringLiteral("Sound"));
        co_return;
    }
    log(QStringLiteral("input: %1 Hz, %2 ch").arg(double(format->rate), 0, 'f', 1).arg(format->channels)
        + (input->deviceName().isEmpty() ? QString() : QStringLiteral(", ") + input->deviceName()));
    if (format->rate <= 0 || format->channels <= 0) {
        input->stop();
        setProblem(QString::fromUtf8(kNoMicrophone), QStringLiteral("Sound"));
        co_return;
    }

    // This capture.
    const QString draft = chat->draft();
    m_base = draft.isEmpty() || how.over ? QString() : draft + u' ';
    m_heard = false;
    m_peak = 0;
    m_words.clear();
    m_written.clear();
    m_transcript.clear();
    m_finalHeard = false;
    m_cut = dictation::Cut::none();
    setOverVoice(how.over ? std::optional<QString>(dictation::fold(*how.over)) : std::nullopt);
    m_interruptedSaying = m_overVoice.value_or(QString());
    if (how.over)
        m_heardOverVoice.clear();
    m_began = m_lastWords = m_lastLoud = m_ports.now();
    // A plain turn never hears the assistant: its speech stops first.
    if (!how.over)
        stopSpeaking();
    const int session = ++m_session;

    m_input = std::move(input);
    connect(m_input.get(), &AudioInput::sound, this, [this, session](const QVector<qint16> &samples, float level) {
        if (session != m_session || !m_listening)
            return;
        hear(level);
        m_ports.transcriber.feed(session, samples);
    });
    connect(m_input.get(), &AudioInput::failed, this, [this, session](const QString &reason) {
        if (session != m_session || !m_listening)
            return;
        log(QStringLiteral("the microphone stopped: ") + reason);
        stop();
        setProblem(QStringLiteral("The microphone stopped: ") + reason, QStringLiteral("Sound"));
    });
    m_ports.transcriber.begin(session);
    setListening(true);

    // The turn watch.
    m_watch.disconnect(this);
    connect(&m_watch, &QTimer::timeout, this, [this, session] { watchTick(session); });
    m_watch.start();
    QTimer::singleShot(m_timing.hearingCheck, this, [this, session] { checkHearing(session); });
    co_return;
}

void Dictation::hear(float level)
{
    setLevel(level);
    m_peak = std::max(m_peak, level);
    if (level > 0.02f)
        m_heard = true;
    if (level < m_noiseFloor)
        m_noiseFloor = 0.8f * m_noiseFloor + 0.2f * level;
    else
        m_noiseFloor = 0.995f * m_noiseFloor + 0.005f * level;
    const float threshold = std::max(2.2f * m_noiseFloor, 0.004f);
    if (level > threshold)
        m_lastLoud = m_ports.now();
}

void Dictation::stopCapture()
{
    m_watch.stop();
    if (!m_listening)
        return;
    setListening(false);
    if (m_overVoice) {
        m_heardOverVoice = m_transcript;
        if (!m_transcript.isEmpty())
            log(QStringLiteral("heard over the voice: …") + lastCharacters(m_transcript, 160));
        setOverVoice(std::nullopt);
    }
    setLevel(0);
    if (m_input) {
        m_input->disconnect(this);
        m_input->stop();
        m_input.release()->deleteLater();
    }
    log(QStringLiteral("stopped (heard sound: ") + (m_heard ? QStringLiteral("true") : QStringLiteral("false"))
        + u')');
}

void Dictation::stop()
{
    if (!m_listening) {
        m_watch.stop();
        return;
    }
    const int session = m_session;
    stopCapture();
    m_ports.transcriber.cancel(session);
}

void Dictation::release()
{
    if (!m_listening)
        return;
    const bool wordsWereEmpty = m_words.isEmpty();
    const int session = m_session;
    Interruption interruption{m_cut.kind != dictation::Cut::Kind::None, m_interruptedSaying, m_base, m_words,
                              m_lastWords};
    stopCapture();
    deliver(session, m_chat, wordsWereEmpty, std::move(interruption));
}

void Dictation::takeOver()
{
    if (!m_listening || !m_overVoice)
        return;
    setOverVoice(std::nullopt);
    m_cut = dictation::Cut::dropping(dictation::characterCount(m_transcript));
    m_words.clear();
    keepDraftAsBase();
    m_began = m_lastWords = m_lastLoud = m_ports.now();
    stopSpeaking();
    log(QStringLiteral("taken over by the shortcut"));
}

void Dictation::continueAsReply()
{
    if (!m_listening || !m_overVoice)
        return;
    log(QStringLiteral("listening for a reply"));
    setOverVoice(std::nullopt);
    m_cut = dictation::Cut::dropping(dictation::characterCount(m_transcript));
    m_followingUp = true;
    m_woke = false;
    m_words.clear();
    // Nothing heard over the voice stood in the draft; what the user typed meanwhile stays.
    keepDraftAsBase();
    m_began = m_lastWords = m_lastLoud = m_ports.now();
}

void Dictation::toggle(QObject *chatObject)
{
    if (m_listening && m_overVoice) {
        takeOver();
        return;
    }
    if (m_listening) {
        stop();
        return;
    }
    auto *chat = qobject_cast<Chat *>(chatObject);
    if (!chat)
        return;
    start(chat, Start{});
}

void Dictation::warmUp()
{
    if (m_warmed || !voiceEnabled())
        return;
    m_warmed = true;
    m_warmStarted = m_ports.now();
    m_ports.transcriber.prepare();
}

void Dictation::microphoneChanged()
{
    if (m_listening && m_overVoice) {
        stop();
        return;
    }
    if (!m_listening || !m_chat)
        return;
    log(QStringLiteral("the microphone changed, listening again"));
    const bool held = m_held;
    stop();
    restartSoon(m_chat, held);
}

QCoro::Task<void> Dictation::restartSoon(QPointer<Chat> chat, bool held)
{
    QPointer<Dictation> self(this);
    co_await SignalWait(m_timing.restartAfter);
    if (!self || !chat)
        co_return;
    co_await start(chat.data(), Start{.keepingRestart = true, .held = held, .woke = false, .followUp = false});
}

void Dictation::setVoiceEnabled(bool on)
{
    m_ports.settings.setValue(QString::fromLatin1(kVoiceEnabledKey), on);
    Q_EMIT voiceEnabledChanged();
    if (on) {
        warmUp();
    } else {
        stop();
        stopSpeaking();
    }
}

// ---- the turn logic ----

void Dictation::heardText(const QString &text, int session)
{
    if (session != m_session || text.isEmpty())
        return;
    if (m_transcript.isEmpty())
        log(QStringLiteral("first words after %1s").arg(secondsSince(m_began), 0, 'f', 1));
    m_transcript = text;
    if (m_overVoice) {
        // Over the assistant's voice only an interruption word counts; the rest is the
        // assistant heard back or the user talking over it, and never reaches the draft.
        const std::optional<QString> word = dictation::interruptWord(text, *m_overVoice);
        if (!word)
            return;
        setOverVoice(std::nullopt);
        m_cut = dictation::Cut::atKeyword(*word);
        keepDraftAsBase();
        m_began = m_lastWords = m_lastLoud = m_ports.now();
        stopSpeaking();
        log(QStringLiteral("interrupted by “") + *word + QStringLiteral("”"));
    }
    const QString shown = dictation::shownWords(m_cut, text);
    if (m_editedSession == session)
        return; // the draft is the user's now
    if (draftEdited()) {
        leaveToTheUser(m_chat);
        return;
    }
    if (m_chat) {
        m_written = m_base + shown;
        m_chat->setDraft(m_written);
        m_chat->setDictated(true);
    }
    if (shown != m_words) {
        if (m_words.isEmpty() && !shown.isEmpty() && m_onFirstWords) {
            const std::function<void()> first = std::move(m_onFirstWords);
            m_onFirstWords = {};
            first();
        }
        m_words = shown;
        m_lastWords = m_ports.now();
    }
}

void Dictation::watchTick(int session)
{
    if (!m_chat || !m_listening || session != m_session)
        return;
    if (m_overVoice) {
        if (speaking())
            return; // no limit runs over the assistant's speech
        log(QStringLiteral("Mivel finished speaking"));
        if (voiceFlag(m_ports.settings, kVoiceFollowUpKey) && m_ports.speaker && m_ports.speaker->endedOnItsOwn()
            && !m_chat->isRunning())
            continueAsReply();
        else
            stop();
        return;
    }
    if (draftEdited()) {
        leaveToTheUser(m_chat);
        return;
    }
    const double quiet = secondsSince(m_lastLoud);
    const double settle = m_ports.settleTime(m_words);
    const double unchanged = secondsSince(m_lastWords);
    const int letters = dictation::letterCount(m_words);

    if (letters >= 2 && !m_held && ((quiet >= settle && unchanged >= 0.8) || unchanged >= settle + 1.5)) {
        const bool byQuiet = quiet >= settle;
        log(QStringLiteral("done talking (%1): quiet %2s, words settled %3s, level %4, room %5")
                .arg(byQuiet ? QStringLiteral("quiet") : QStringLiteral("words settled"))
                .arg(quiet, 0, 'f', 1)
                .arg(unchanged, 0, 'f', 1)
                .arg(double(m_level), 0, 'f', 3)
                .arg(double(m_noiseFloor), 0, 'f', 3));
        release();
        return;
    }
    if (m_peak == 0 && secondsSince(m_began) > 2.0 && !m_restarted) {
        m_restarted = true;
        log(QStringLiteral("silent microphone, restarting"));
        const bool held = m_held;
        stop();
        restartSoon(m_chat, held);
        return;
    }
    if (m_words.isEmpty() && !m_held) {
        const double elapsed = secondsSince(m_began);
        const double limit = m_followingUp ? 10.0 : m_woke ? 6.0 : 12.0;
        if (elapsed > limit) {
            stop();
            if (m_followingUp)
                log(QStringLiteral("no reply — the conversation is over"));
            else if (m_woke) {
                log(QStringLiteral("woken by a snap, nothing said — stopping quietly"));
                if (const std::function<void()> quiet = std::exchange(m_onNothingSaid, {}))
                    quiet();
            }
            else if (m_problem.isEmpty())
                setProblem(QString::fromUtf8(kNothingCaught), {});
        }
    }
}

bool Dictation::draftEdited() const
{
    return m_chat && !m_written.isEmpty() && m_chat->draft() != m_written;
}

void Dictation::leaveToTheUser(Chat *chat)
{
    if (m_editedSession == m_session)
        return;
    m_editedSession = m_session;
    log(QStringLiteral("the draft was changed in the composer — not sent, left to the user"));
    if (m_listening)
        stop();
    if (chat)
        chat->setDictated(false); // it is sent as a typed request, if at all
}

void Dictation::checkHearing(int session)
{
    if (!m_listening || session != m_session || m_heard || m_overVoice || m_woke || m_followingUp)
        return;
    setProblem(QString::fromUtf8(kCantHear), QStringLiteral("Sound"));
}

QCoro::Task<void> Dictation::deliver(int session, QPointer<Chat> chat, bool wordsWereEmpty, Interruption interruption)
{
    QPointer<Dictation> self(this);
    TranscriberThread &transcriber = m_ports.transcriber;

    // The transcriber's last words.
    transcriber.finish(session);
    const qint64 until = m_ports.now() + m_timing.finishLimit.count();
    while (transcriber.finishedSession() < session) {
        const qint64 left = until - m_ports.now();
        if (left <= 0)
            break;
        SignalWait wait{std::chrono::milliseconds(left)};
        wait.on(&transcriber, &TranscriberThread::finished);
        if (co_await wait == SignalWait::Result::TimedOut)
            break;
        if (!self)
            co_return;
    }
    if (!self)
        co_return;
    const bool editedWhileListening = m_editedSession == session;
    if (m_session == session) {
        // The last words may have come after the release: they stand from when they showed.
        interruption.words = m_words;
        interruption.wordsAt = m_lastWords;
        ++m_session; // later words of this capture are ignored
    }
    if (editedWhileListening || !chat)
        co_return;
    // The user typed or edited while the words showed: the draft is theirs to send.
    const QString written = m_written;
    const auto edited = [&written](Chat *c) { return !written.isEmpty() && c->draft() != written; };
    if (edited(chat.data())) {
        m_editedSession = m_session;
        log(QStringLiteral("the draft was changed in the composer — not sent, left to the user"));
        chat->setDictated(false);
        co_return;
    }

    // After an interruption the microphone may have heard only the assistant, through the
    // speakers: those words are not a request. What was typed before them stays.
    if (interruption.cut && chat) {
        const QString draft = chat->draft();
        const bool typedFirst = !interruption.base.isEmpty() && draft.startsWith(interruption.base);
        const QString spoken = typedFirst ? draft.mid(interruption.base.size()) : draft;
        if (dictation::isOwnWords(spoken, interruption.saying)) {
            log(QStringLiteral("only Mivel's own words after the interruption (“") + firstCharacters(draft, 60)
                + QStringLiteral("”), not sent"));
            chat->setDraft(typedFirst ? interruption.base.chopped(1) : QString());
            co_return;
        }
    }

    co_await SignalWait(wordsWereEmpty ? 600ms : 50ms);
    if (!self || !chat)
        co_return;

    // An answer still running: the request waits for it, however long it takes.
    if (chat->isRunning()) {
        log(QStringLiteral("waiting for the running answer before sending"));
        while (chat && chat->isRunning()) {
            SignalWait wait{1s};
            wait.on(chat.data(), &Chat::runningChanged).on(chat.data(), &Chat::draftChanged);
            co_await wait;
            if (!self)
                co_return;
            if (chat && !m_listening && edited(chat.data())) {
                log(QStringLiteral("the draft was changed in the composer — not sent, left to the user"));
                chat->setDictated(false);
                co_return;
            }
        }
        if (!chat)
            co_return;
    }
    // The user started talking again meanwhile: that capture took these words as its start and
    // sends them with its own.
    if (m_listening && m_chat == chat) {
        log(QStringLiteral("the words go on with the turn being spoken now"));
        co_return;
    }

    const QString draft = chat->draft();
    const int letters = dictation::letterCount(draft);
    if (letters < 2) {
        log(QStringLiteral("nothing to send (\u201c") + draft + QStringLiteral("\u201d)"));
        if (letters == 0)
            chat->setDraft(QString());
        co_return;
    }
    if ((m_followingUp || m_woke) && dictation::isClosingPhrase(draft)) {
        log(QStringLiteral("the conversation is over (\u201c") + firstCharacters(draft, 40) + QStringLiteral("\u201d)"));
        chat->setDraft(QString());
        if (draft.toLower().contains(QLatin1String("thank")) && m_ports.speaker)
            m_ports.speaker->speak(QStringLiteral("Anytime."));
        co_return;
    }
    // Held until the words have stood for their settle time, so that the user can put right what
    // was misheard; an edit meanwhile leaves the draft to the user.
    const double settle = m_ports.settleTime(interruption.words);
    const qint64 left = interruption.wordsAt + qint64(settle * 1000) - m_ports.now();
    if (left > 0) {
        log(QStringLiteral("holding the words %1s before sending").arg(double(left) / 1000.0, 0, 'f', 1));
        const QDeadlineTimer holding(left);
        while (!holding.hasExpired()) {
            SignalWait wait{std::chrono::milliseconds(std::max<qint64>(1, holding.remainingTime()))};
            wait.on(chat.data(), &Chat::draftChanged);
            co_await wait;
            if (!self || !chat)
                co_return;
            if (m_listening && m_chat == chat) {
                log(QStringLiteral("the words go on with the turn being spoken now"));
                co_return;
            }
            if (edited(chat.data())) {
                log(QStringLiteral("the draft was changed in the composer — not sent, left to the user"));
                chat->setDictated(false);
                co_return;
            }
        }
    }
    log(QStringLiteral("sent: ") + firstCharacters(draft, 80));
    const qsizetype before = chat->turns().size();
    chat->send(std::optional<QString>());
    if (chat->turns().size() > before)
        answerAloud(chat, chat->turns().last());
}

void Dictation::answerAloud(QPointer<Chat> chat, const TurnPtr &turn)
{
    if (!m_ports.speaker || !turn)
        return;
    QPointer<Dictation> self(this);
    auto read = [self, chat](const Turn &turn) {
        if (!self || !chat || self->m_listening)
            return;
        if (self->m_ports.settings.stringValue(QString::fromLatin1(kSpeakWhenKey)) == QLatin1String("never")
            || !self->voiceEnabled())
            return;
        const std::optional<QString> answer = TurnSummary::spokenText(turn);
        if (!answer)
            return;
        const bool talkOver = voiceFlag(self->m_ports.settings, kVoiceTalkOverKey);
        self->m_ports.speaker->speak(*answer, talkOver, [self, chat] {
            if (!self || !chat || !self->m_ports.speaker->endedOnItsOwn())
                return;
            QTimer::singleShot(250, self, [self, chat] {
                if (self && chat)
                    self->listenForReply(chat);
            });
        });
        // Listening over the answer, so that the user can interrupt it.
        if (talkOver && !self->m_listening && chat)
            self->start(chat.data(), Start{.over = speakableText(*answer)});
    };
    if (!turn->running()) { // answered at once
        read(*turn);
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    std::weak_ptr<Turn> weak = turn;
    *connection = connect(turn.get(), &Turn::runningChanged, this, [weak, connection, read] {
        const TurnPtr turn = weak.lock();
        if (!turn || turn->running())
            return;
        QObject::disconnect(*connection);
        read(*turn);
    });
}

void Dictation::readAnswersOf(Chat *chat)
{
    if (m_reading)
        m_reading->disconnect(this);
    m_reading = chat;
    if (!chat)
        return;
    // Each new turn of a typed request is followed to its end.
    auto followed = std::make_shared<std::weak_ptr<Turn>>();
    connect(chat, &Chat::turnsChanged, this, [this, chat, followed] {
        if (chat->turns().isEmpty())
            return;
        const TurnPtr last = chat->turns().last();
        if (followed->lock() == last || !last->running() || last->voice())
            return;
        *followed = last;
        readAloudWhenDone(last);
    });
}

void Dictation::readAloudWhenDone(const TurnPtr &turn)
{
    QPointer<Dictation> self(this);
    QPointer<Chat> chat(m_reading);
    auto connection = std::make_shared<QMetaObject::Connection>();
    std::weak_ptr<Turn> weak = turn;
    *connection = connect(turn.get(), &Turn::runningChanged, this, [self, chat, weak, connection] {
        const TurnPtr turn = weak.lock();
        if (!turn || turn->running() || !self)
            return;
        QObject::disconnect(*connection);
        if (!chat || self->m_reading != chat || !chat->turns().contains(turn) || !self->m_ports.speaker
            || !self->voiceEnabled())
            return; // a turn of a conversation since reset, or of a chat no longer followed, isn't read
        if (self->m_ports.settings.stringValue(QString::fromLatin1(kSpeakWhenKey)) != QLatin1String("always"))
            return;
        if (const std::optional<QString> answer = TurnSummary::spokenText(*turn))
            self->m_ports.speaker->speak(*answer); // a typed request: no talking over, no reply listened for
    });
}

void Dictation::listenForReply(Chat *chat)
{
    if (!chat || !voiceFlag(m_ports.settings, kVoiceFollowUpKey) || chat->isRunning())
        return;
    listenForReplySoon(chat);
}

QCoro::Task<void> Dictation::listenForReplySoon(QPointer<Chat> chat)
{
    QPointer<Dictation> self(this);
    // A capture over the voice turns into the reply's by itself at its next tick.
    for (int i = 0; i < 20 && m_listening && m_overVoice; ++i) {
        co_await SignalWait(100ms);
        if (!self)
            co_return;
    }
    if (!chat || m_listening)
        co_return;
    log(QStringLiteral("listening for a reply"));
    co_await start(chat.data(), Start{.followUp = true});
}

} // namespace mivel
