#pragma once

// MailRouting: the app's ReadingRouter. It stamps the readings of a mail, hands each to the
// feature handler registered for its kind (see featurehandlers.h for the table), and after a
// reading pass re-applies the stored readings of the last 60 days to every registered handler.
//
// - Stamps never come from the AI's answer: `from`, `at`, `read` and `verifiedFrom` are set
//   here, `verifiedFrom` only from the sender check (DKIM results of trusted servers) and only
//   for money and cancellations; `forwardedFrom` is cleaned to one plain line.
// - A reading whose certainty is "no" or whose owner is "other" reaches no feature.
// - A kind whose feature has no handler is skipped: its reading is in the store already and the
//   re-apply gives it over once a handler registers. A handler that fails (an error or an
//   exception) is logged and noted in `problems()`; routing goes on with the next reading, the
//   hand-off is remembered (the store's mark "routing.retry") and tried again, with the mail
//   loaded anew, at the start of each re-apply: at most `kMostRetries` times, while the mail is
//   within the 60 days, at most `kMostPending` hand-offs remembered.
// - The re-apply reads the store on a worker thread, runs one at a time (a call while one runs
//   makes it go round once more), and takes at most the newest `kMostRecentReadings` readings.
// - Handlers of one mail never overlap: each is awaited before the next reading is taken.
//
// Call it from one thread with an event loop (the reader's); `featuresChanged` tells views on
// the main thread that a feature changed.

#include "mail/senderauth.h"
#include "mail/understanding/featurehandlers.h"
#include "mail/understanding/readingrouter.h"

#include <QHash>
#include <QMutex>
#include <QObject>

#include <functional>
#include <memory>

namespace mivel {

class ReadingStore;
class SettingsStore;

class MailRouting : public QObject, public ReadingRouter
{
    Q_OBJECT
public:
    // How far back the re-apply reads, and how many readings it takes at most.
    static constexpr qint64 kRecentSeconds = 5'184'000;
    static constexpr int kMostRecentReadings = 50'000;
    // Failed hand-offs: how often one is tried in all, and how many are remembered.
    static constexpr int kMostRetries = 3;
    static constexpr int kMostPending = 500;

    // A hand-off that failed, waiting to be tried again: the mail (its key and header), the
    // reading (its position among the mail's stored readings, its kind and summary), the
    // feature, the tries so far.
    struct PendingHandOff {
        QString key;
        int index = 0;
        QString kind;
        QString summary;
        QString feature;
        int tries = 0;
        MailHeader header;
        bool operator==(const PendingHandOff &) const = default;
        static auto jsonFields()
        {
            return std::tuple{json::field("key", &PendingHandOff::key), json::field("index", &PendingHandOff::index),
                              json::field("kind", &PendingHandOff::kind),
                              json::field("summary", &PendingHandOff::summary),
                              json::field("feature", &PendingHandOff::feature),
                              json::field("tries", &PendingHandOff::tries),
                              json::field("header", &PendingHandOff::header)};
        }
    };
    // The whole mail behind a stored header (the lister's loadItem); nothing when it's gone.
    using LoadMail = std::function<QCoro::Task<std::optional<MailItem>>(MailHeader)>;

    MailRouting(ReadingStore &store, SettingsStore &settings, SenderCheckSources senderCheck,
                QObject *parent = nullptr);
    ~MailRouting() override;

    // The feature's handler from now on (replacing one registered before); call
    // `handOverStored` afterwards to give it the readings it missed now rather than after the
    // next reading pass.
    void registerHandler(ReadingFeature feature, std::shared_ptr<FeatureHandler> handler);
    void unregisterHandler(ReadingFeature feature);
    // How a failed hand-off gets its mail again. Without one (or when the mail is gone) the
    // retry hands over the stored header with the reading, without body or files.
    void setMailLoader(LoadMail load);
    // The failed hand-offs waiting to be tried again.
    [[nodiscard]] QList<PendingHandOff> pendingHandOffs();
    [[nodiscard]] bool hasHandler(ReadingFeature feature) const;

    // Why the feature's last hand-off failed; empty once one succeeds.
    [[nodiscard]] QHash<ReadingFeature, QString> problems() const;

    QCoro::Task<QList<MailSense::Reading>> prepareReadings(QList<MailSense::Reading> readings, MailItem mail,
                                                           QDateTime passTime) override;
    QCoro::Task<void> routeReadings(QList<MailSense::Reading> readings, MailItem mail, bool old,
                                    QDateTime passTime) override;
    QCoro::Task<void> applyRecentReadings(QDateTime passTime) override;

    // Gives one feature the stored readings of the last 60 days (its `applyRecent`).
    QCoro::Task<void> handOverStored(ReadingFeature feature, QDateTime passTime);

    // Whether a reading is acted on: certainty not "no" and owner not "other".
    [[nodiscard]] static bool isActedOn(const MailSense::Reading &reading);
    // Whether a reading concerns money or a cancellation, so its sender is checked: kind
    // "payment" or "receipt", a bill it pays, renewing false, cancelled true, status
    // "cancelled".
    [[nodiscard]] static bool needsSenderCheck(const MailSense::Reading &reading);
    // A sender named by the mail's text as one plain line: control characters and line breaks
    // become blanks, runs of blanks one, at most 320 characters; nothing when empty.
    [[nodiscard]] static std::optional<QString> cleanClaimedSender(const std::optional<QString> &sender);

Q_SIGNALS:
    // A feature changed what it keeps (emitted on the routing's thread; views reload).
    void featuresChanged();

private:
    [[nodiscard]] std::shared_ptr<FeatureHandler> handler(ReadingFeature feature) const;
    [[nodiscard]] bool isOn(ReadingFeature feature) const;
    enum class Handed { Unchanged, Changed, Failed };
    // Hands one mail copy to one feature.
    QCoro::Task<Handed> handTo(ReadingFeature feature, MailItem copy, bool old, QDateTime passTime);
    void remember(const PendingHandOff &handOff);
    void savePending(const QList<PendingHandOff> &pending);
    // Tries the remembered hand-offs again; whether a feature changed.
    QCoro::Task<bool> retryPending(QDateTime passTime);
    QCoro::Task<void> applyTo(ReadingFeature feature, QList<StoredReading> readings, QDateTime passTime);
    void noteResult(ReadingFeature feature, const QString &problem);

    ReadingStore &m_store;
    SettingsStore &m_settings;
    SenderCheckSources m_senderCheck;
    LoadMail m_loadMail;
    mutable QMutex m_lock; // guards the fields below
    QHash<ReadingFeature, std::shared_ptr<FeatureHandler>> m_handlers;
    QHash<ReadingFeature, QString> m_problems;
    bool m_applying = false;
    bool m_applyAgain = false;
    QDateTime m_applyAgainAt;
};

// The mark of the failed hand-offs in the reading store.
inline constexpr auto kRoutingRetryMark = "routing.retry";

// The acted-on readings of mails received since `since`, oldest mail first, at most `limit`
// (the newest kept). Reads the whole window: call it off the main thread.
[[nodiscard]] QList<StoredReading> storedReadingsSince(ReadingStore &store, const QDateTime &since, int limit);

} // namespace mivel
