#pragma once

// TextSense: short texts read into a few named fields by the user's AI, and every answer kept.
//
// Five kinds of text: merchant and payee names (a spending category), shop and company names as
// printed (the name people use), a parcel carrier's tracking events (a status and a short English
// line), to-do titles (minutes, focus, workout) and calendar events (focus time, a real place to
// go). Answers go into "text-readings.json" in the data folder (at most 5000, the oldest dropped;
// written atomically, owner-only; an unreadable file is set aside, never written over), so that
// `cached` answers at once, offline, from any thread.
//
// `read` asks the AI only with the user's consent and while reading isn't paused, 40 texts to a
// prompt through the one background AI turn; after a batch that gave nothing usable it asks
// nothing for 20 minutes, and texts another read is asking are left to that read.
//
// Threads: the object lives on the main thread (where the background turns are) and `read` runs
// there, so the back-off and the texts in flight are touched by one thread only; the file is
// written on the classifier's own serial queue; `cached` and the cache updates meet under the
// store's lock. The application makes one and hands it to its callers.
//
//   TextSense sense(settings, turns, dataFolder() + "/text-readings.json");
//   auto found = co_await sense.read(TextSense::Kind::Merchant, names);
//   if (auto fields = sense.cached(TextSense::Kind::Event, title)) ...

#include "agent/engines/backgroundai.h"
#include "app/jsoncodec.h"
#include "app/privatestore.h"
#include "mail/mailsense.h"
#include "memory/serialqueue.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

namespace mivel {

class BackgroundAITurns;
class SettingsStore;

class TextSense : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Merchant, Tracking, ToDo, Shop, Event };

    // Field name to value; every value is text, booleans as "true" / "false".
    using Fields = std::map<QString, QString>;

    // One cached answer.
    struct Answer {
        Fields fields;
        QDateTime at; // when it was received

        bool operator==(const Answer &) const = default;
        static auto jsonFields() { return std::tuple{json::field("fields", &Answer::fields), json::field("at", &Answer::at)}; }
    };
    // Cache key ("merchant|lidl") to answer: the whole content of the file.
    using Cache = std::map<QString, Answer>;

    // The work that asks the AI one prompt (BackgroundAI's): the light background engine's
    // answer in a normal run, nothing at once in a test run.
    using Ask = BackgroundAI::Work;

    // Where time comes from: the wall clock stamps answers; the steady clock measures the rest
    // after a failed batch, so setting the clock back doesn't stretch it.
    struct Clocks {
        std::function<QDateTime()> wall;
        std::function<std::chrono::steady_clock::time_point()> steady;
    };

    static constexpr auto kFileName = "text-readings.json";
    static constexpr int kMaxAnswers = 5000;
    static constexpr int kBatchSize = 40;
    static constexpr int kMinLength = 2;   // characters after trimming, to be asked
    static constexpr int kMaxLength = 200; // characters after trimming; also the cut in the prompt
    static constexpr std::chrono::seconds kRest{1200};

    // Opens the cache at `file` (missing: empty; unreadable: set aside, empty). `ask` empty gives
    // the chosen background engine's answer; `clocks` empty gives the system's. `settings` and
    // `turns` must outlive the object.
    TextSense(const SettingsStore &settings, BackgroundAITurns &turns, const QString &file, Ask ask = {},
              Clocks clocks = {}, QObject *parent = nullptr);
    ~TextSense() override;

    // The fields of the cached answer for `text`, or none. Never asks; any thread.
    [[nodiscard]] std::optional<Fields> cached(Kind kind, const QString &text) const;

    // The fields of each text, keyed by the texts exactly as given; a text with no answer (not
    // cached, not answered now) is absent. Cached answers always come back; the AI is asked only
    // as the class comment says, with `limit` for each batch. Never fails. Main thread.
    [[nodiscard]] QCoro::Task<std::map<QString, Fields>> read(Kind kind, QStringList texts,
                                                              std::chrono::milliseconds limit = BackgroundAI::kClassifierLimit);

    // "merchant", "tracking", "todo", "shop", "event".
    [[nodiscard]] static QString kindWord(Kind kind);
    // The text as it is compared: case and diacritics folded, no-break spaces made spaces, the
    // right single quotation mark made an apostrophe, trimmed, lower-cased; inner runs of spaces
    // kept.
    [[nodiscard]] static QString normalised(const QString &text);
    // The kind word, "|" and the normalised text.
    [[nodiscard]] static QString key(Kind kind, const QString &text);

    // The fixed instructions of a kind's prompt, ending with a line break.
    [[nodiscard]] static QString header(Kind kind);
    // The header, then for each text a line break, its number from 1, ". " and its first 200
    // characters, with line breaks and other control characters made spaces (a text can't start
    // a line of its own).
    [[nodiscard]] static QString prompt(Kind kind, const QStringList &batch);
    // The fields an answer gives the batch's texts, by number from 1; empty when it gives
    // nothing usable.
    [[nodiscard]] static std::map<int, Fields> parse(Kind kind, const QString &answer, int batchSize);

    // The 14 spending categories, in order, as the merchant answers name them.
    [[nodiscard]] static const QStringList &spendingCategoryNames();

    // For the settings' and tests' eyes.
    [[nodiscard]] qsizetype count() const;
    [[nodiscard]] bool resting() const; // a failed batch less than 20 minutes ago
    [[nodiscard]] qsizetype inFlightCount() const { return m_inFlight.size(); }
    [[nodiscard]] bool fileBlocked() const { return m_store.blocked(); }

private:
    struct Pending; // one read's texts to ask, released when the read ends

    // Stores the answers of one batch, drops the oldest above the limit, and writes the file.
    QCoro::Task<void> merge(std::map<QString, Fields> answers);
    [[nodiscard]] bool restingAt(std::chrono::steady_clock::time_point now) const;
    // One batch's work once the background turn is granted: sent only when reading may still
    // ask; otherwise `refused` is set and nothing goes out.
    static QCoro::Task<std::optional<QString>> gatedTurn(QPointer<TextSense> self, Ask work, QString prompt,
                                                         std::shared_ptr<RunHandle> stop, std::shared_ptr<bool> refused);

    const SettingsStore &m_settings;
    BackgroundAITurns &m_turns;
    Ask m_ask;
    Clocks m_clocks;
    PrivateStore<Cache> m_store;
    SerialQueue m_writer;

    // Touched on the object's thread only.
    std::optional<std::chrono::steady_clock::time_point> m_lastFailure;
    QSet<QString> m_inFlight;
};

// The order status a tracking answer's fields give: none for "problem", any other word, no
// "status" or no fields.
[[nodiscard]] std::optional<MailSense::OrderStatus> parcelStatus(const TextSense::Fields &fields);

} // namespace mivel
