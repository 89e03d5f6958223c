#include "mail/understanding/mailrouting.h"

#include "app/log.h"
#include "app/settingsstore.h"
#include "mail/senderdomain.h"
#include "mail/understanding/readingstore.h"

#include <QCoro/QCoroFuture>
#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace mivel {

namespace {

bool isKind(const MailSense::Reading &reading, std::initializer_list<const char *> kinds)
{
    for (const char *kind : kinds) {
        if (reading.kind == QLatin1String(kind))
            return true;
    }
    return false;
}

// The features a reading of this mail goes to, in order (before the switches are asked).
QList<ReadingFeature> targetsOf(const MailSense::Reading &reading, const MailItem &mail)
{
    if (isKind(reading, {"bill", "payment"}))
        return {ReadingFeature::Bills};
    if (isKind(reading, {"parcel", "order"}))
        return {ReadingFeature::Orders};
    if (isKind(reading, {"receipt"})) {
        QList<ReadingFeature> targets{ReadingFeature::Receipts};
        if (reading.period || reading.renews || reading.trialEnds)
            targets.append(ReadingFeature::Subscriptions);
        return targets;
    }
    if (isKind(reading, {"renewal"}))
        return {ReadingFeature::Upkeep};
    if (isKind(reading, {"appointment"}))
        return {ReadingFeature::FollowUps};
    if (isKind(reading, {"booking"})) {
        QList<ReadingFeature> targets{ReadingFeature::Trips};
        if (!mail.files.isEmpty())
            targets.append(ReadingFeature::BoardingPasses);
        return targets;
    }
    if (isKind(reading, {"subscription"}))
        return {ReadingFeature::Subscriptions};
    if (isKind(reading, {"lab_report", "statement", "document"}))
        return {ReadingFeature::MailFiles};
    return {};
}

QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("an unknown error");
    }
}

} // namespace

MailRouting::MailRouting(ReadingStore &store, SettingsStore &settings, SenderCheckSources senderCheck,
                         QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_settings(settings)
    , m_senderCheck(std::move(senderCheck))
{
}

MailRouting::~MailRouting() = default;

void MailRouting::registerHandler(ReadingFeature feature, std::shared_ptr<FeatureHandler> handler)
{
    QMutexLocker locker(&m_lock);
    if (handler)
        m_handlers.insert(feature, std::move(handler));
    else
        m_handlers.remove(feature);
}

void MailRouting::unregisterHandler(ReadingFeature feature)
{
    QMutexLocker locker(&m_lock);
    m_handlers.remove(feature);
}

bool MailRouting::hasHandler(ReadingFeature feature) const
{
    QMutexLocker locker(&m_lock);
    return m_handlers.contains(feature);
}

QHash<ReadingFeature, QString> MailRouting::problems() const
{
    QMutexLocker locker(&m_lock);
    return m_problems;
}

std::shared_ptr<FeatureHandler> MailRouting::handler(ReadingFeature feature) const
{
    QMutexLocker locker(&m_lock);
    return m_handlers.value(feature);
}

bool MailRouting::isOn(ReadingFeature feature) const
{
    const auto key = featureSwitchKey(feature);
    return !key || m_settings.storedBool(*key, true);
}

void MailRouting::noteResult(ReadingFeature feature, const QString &problem)
{
    if (!problem.isEmpty())
        logLine(QStringLiteral("Mail readings: %1 couldn't take a reading: %2").arg(featureName(feature), problem));
    QMutexLocker locker(&m_lock);
    if (problem.isEmpty())
        m_problems.remove(feature);
    else
        m_problems.insert(feature, problem);
}

bool MailRouting::isActedOn(const MailSense::Reading &reading)
{
    return reading.certainty != QStringLiteral("no") && reading.owner != QStringLiteral("other");
}

bool MailRouting::needsSenderCheck(const MailSense::Reading &reading)
{
    return isKind(reading, {"payment", "receipt"}) || reading.paysBill.has_value() || reading.renewing == false
           || reading.cancelled == true || reading.status == QStringLiteral("cancelled");
}

std::optional<QString> MailRouting::cleanClaimedSender(const std::optional<QString> &sender)
{
    if (!sender)
        return std::nullopt;
    QString line;
    line.reserve(sender->size());
    bool blank = false;
    for (const QChar c : *sender) {
        const auto category = c.category();
        const bool space = c.isSpace() || category == QChar::Other_Control || category == QChar::Other_Format
                           || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
        if (space) {
            blank = !line.isEmpty();
            continue;
        }
        if (blank)
            line.append(QLatin1Char(' '));
        blank = false;
        line.append(c);
    }
    if (line.size() > 320) {
        line.truncate(320);
        if (line.back().isHighSurrogate())
            line.chop(1);
    }
    if (line.isEmpty())
        return std::nullopt;
    return line;
}

QCoro::Task<QList<MailSense::Reading>> MailRouting::prepareReadings(QList<MailSense::Reading> readings, MailItem mail,
                                                                    QDateTime passTime)
{
    QList<MailSense::Reading> prepared;
    prepared.reserve(readings.size());
    const QString from = senderDomain(mail.header.sender);
    for (const MailSense::Reading &given : readings) {
        MailSense::Reading reading = MailSense::check(given, mail);
        reading.read = passTime;
        reading.at = mail.header.received.isValid() ? std::optional<QDateTime>(mail.header.received) : std::nullopt;
        reading.from = from.isEmpty() ? std::nullopt : std::optional<QString>(from);
        // Only the sender check may vouch for a sender, never the answer or an earlier stamp.
        reading.verifiedFrom.reset();
        reading.forwardedFrom = cleanClaimedSender(reading.forwardedFrom);
        if (needsSenderCheck(reading)) {
            const MailHeader header = mail.header;
            std::optional<QString> verified;
            try {
                auto checking = verifiedSenderDomain(header, m_senderCheck);
                verified = co_await std::move(checking);
            } catch (...) {
                logLine(QStringLiteral("Mail readings: the sender check failed: %1").arg(describe(std::current_exception())));
                verified.reset();
            }
            reading.verifiedFrom = verified;
        }
        prepared.append(std::move(reading));
    }
    co_return prepared;
}

QCoro::Task<MailRouting::Handed> MailRouting::handTo(ReadingFeature feature, MailItem copy, bool old,
                                                     QDateTime passTime)
{
    const std::shared_ptr<FeatureHandler> target = handler(feature);
    if (!target)
        co_return Handed::Unchanged; // not landed: the reading waits in the store for the re-apply
    HandOffResult result = false;
    try {
        auto taking = target->takeFromMail(std::move(copy), old, passTime);
        result = co_await std::move(taking);
    } catch (...) {
        result = std::unexpected(describe(std::current_exception()));
    }
    if (!result) {
        noteResult(feature, result.error());
        co_return Handed::Failed;
    }
    noteResult(feature, {});
    co_return *result ? Handed::Changed : Handed::Unchanged;
}

QCoro::Task<void> MailRouting::routeReadings(QList<MailSense::Reading> readings, MailItem mail, bool old,
                                             QDateTime passTime)
{
    bool changed = false;
    const QString key = mail.header.messageKey();
    for (qsizetype index = 0; index < readings.size(); ++index) {
        const MailSense::Reading reading = readings.at(index);
        if (!isActedOn(reading))
            continue;
        const QList<ReadingFeature> targets = targetsOf(reading, mail);
        for (const ReadingFeature feature : targets) {
            if (!isOn(feature))
                continue;
            // A fresh copy per hand-off: what one reading carries never leaks into the next.
            MailItem copy = mail;
            copy.sense = reading;
            if (reading.forwardedFrom)
                copy.forwardedFrom = cleanClaimedSender(reading.forwardedFrom);
            auto handing = handTo(feature, std::move(copy), old, passTime);
            const Handed handed = co_await std::move(handing);
            if (handed == Handed::Failed)
                remember(PendingHandOff{key, int(index), reading.kind, reading.summary, featureName(feature), 1,
                                        mail.header});
            changed = handed == Handed::Changed || changed;
        }
    }
    if (changed)
        Q_EMIT featuresChanged();
}

void MailRouting::setMailLoader(LoadMail load)
{
    QMutexLocker locker(&m_lock);
    m_loadMail = std::move(load);
}

namespace {

QList<MailRouting::PendingHandOff> readPending(ReadingStore &store)
{
    const std::optional<QString> text = store.mark(QLatin1String(kRoutingRetryMark));
    if (!text || text->isEmpty())
        return {};
    auto pending = json::decode<QList<MailRouting::PendingHandOff>>(text->toUtf8());
    if (!pending) {
        logLine(QStringLiteral("Mail readings: the failed hand-offs couldn't be read: %1").arg(pending.error()));
        return {};
    }
    return *pending;
}

bool sameHandOff(const MailRouting::PendingHandOff &a, const MailRouting::PendingHandOff &b)
{
    return a.key == b.key && a.index == b.index && a.feature == b.feature;
}

std::optional<ReadingFeature> featureNamed(const QString &name)
{
    for (const ReadingFeature feature : readingFeatures()) {
        if (featureName(feature) == name)
            return feature;
    }
    return std::nullopt;
}

constexpr qint64 kOldSeconds = 259'200; // 3 days

} // namespace

QList<MailRouting::PendingHandOff> MailRouting::pendingHandOffs()
{
    return readPending(m_store);
}

void MailRouting::savePending(const QList<PendingHandOff> &pending)
{
    const auto text = json::encode(pending);
    if (text)
        m_store.setMark(QLatin1String(kRoutingRetryMark), QString::fromUtf8(*text));
}

void MailRouting::remember(const PendingHandOff &handOff)
{
    QList<PendingHandOff> pending = readPending(m_store);
    for (const PendingHandOff &known : std::as_const(pending)) {
        if (sameHandOff(known, handOff))
            return; // its retry is already planned
    }
    pending.append(handOff);
    if (pending.size() > kMostPending) {
        logLine(QStringLiteral("Mail readings: forgot %1 failed hand-offs past %2").arg(pending.size() - kMostPending).arg(kMostPending));
        pending.remove(0, pending.size() - kMostPending);
    }
    savePending(pending);
}

QCoro::Task<bool> MailRouting::retryPending(QDateTime passTime)
{
    const QList<PendingHandOff> taken = readPending(m_store);
    if (taken.isEmpty())
        co_return false;
    LoadMail load;
    {
        QMutexLocker locker(&m_lock);
        load = m_loadMail;
    }
    const QDateTime oldest = passTime.addSecs(-kRecentSeconds);
    QList<PendingHandOff> kept;
    bool changed = false;
    for (const PendingHandOff &handOff : taken) {
        const std::optional<ReadingFeature> feature = featureNamed(handOff.feature);
        if (!feature || !handOff.header.received.isValid() || handOff.header.received < oldest)
            continue; // past the window the re-apply keeps
        if (!handler(*feature)) {
            kept.append(handOff); // its feature is gone for now; the retry waits for it
            continue;
        }
        if (!isOn(*feature))
            continue; // switched off since: the user doesn't want it there
        // The reading as stored now (a mail read again since has new readings).
        const std::optional<QString> stored = m_store.findings(handOff.key);
        const auto findings = stored ? json::decode<QList<MailSense::Reading>>(stored->toUtf8())
                                     : json::Result<QList<MailSense::Reading>>(std::unexpected(QString()));
        if (!findings)
            continue;
        // The reading at its place, else the same reading elsewhere in the list; none: the mail
        // was read again since and its readings are new (routed when they were stored).
        auto same = [&](const MailSense::Reading &r) { return r.kind == handOff.kind && r.summary == handOff.summary; };
        qsizetype at = -1;
        if (handOff.index >= 0 && handOff.index < findings->size() && same(findings->at(handOff.index)))
            at = handOff.index;
        else
            at = std::find_if(findings->cbegin(), findings->cend(), same) - findings->cbegin();
        if (at < 0 || at >= findings->size())
            continue;
        const MailSense::Reading reading = findings->at(at);
        if (!isActedOn(reading))
            continue;
        std::optional<MailItem> mail;
        if (load) {
            const MailHeader header = handOff.header;
            try {
                auto loading = load(header);
                mail = co_await std::move(loading);
            } catch (...) {
                logLine(QStringLiteral("Mail readings: loading a mail again failed: %1")
                            .arg(describe(std::current_exception())));
                mail.reset();
            }
        }
        if (!mail) {
            MailItem bare;
            bare.header = handOff.header;
            bare.subject = handOff.header.subject;
            mail = std::move(bare);
        }
        MailItem copy = *mail;
        copy.sense = reading;
        if (reading.forwardedFrom)
            copy.forwardedFrom = cleanClaimedSender(reading.forwardedFrom);
        const bool old = handOff.header.received < passTime.addSecs(-kOldSeconds);
        auto handing = handTo(*feature, std::move(copy), old, passTime);
        const Handed handed = co_await std::move(handing);
        if (handed == Handed::Failed) {
            PendingHandOff again = handOff;
            ++again.tries;
            if (again.tries < kMostRetries)
                kept.append(again);
            else
                logLine(QStringLiteral("Mail readings: %1 failed a reading %2 times; it stays in the store")
                            .arg(handOff.feature)
                            .arg(again.tries));
        }
        changed = handed == Handed::Changed || changed;
    }
    // Hand-offs that failed while this ran were remembered meanwhile: keep them too.
    const QList<PendingHandOff> now = readPending(m_store);
    for (const PendingHandOff &handOff : now) {
        const bool wasTaken = std::any_of(taken.cbegin(), taken.cend(),
                                          [&](const PendingHandOff &t) { return sameHandOff(t, handOff); });
        const bool isKept = std::any_of(kept.cbegin(), kept.cend(),
                                        [&](const PendingHandOff &k) { return sameHandOff(k, handOff); });
        if (!wasTaken && !isKept)
            kept.append(handOff);
    }
    savePending(kept);
    co_return changed;
}

QList<StoredReading> storedReadingsSince(ReadingStore &store, const QDateTime &since, int limit)
{
    const QList<std::pair<QString, MailSense::Reading>> all = store.readingsSince(since);
    QList<StoredReading> readings;
    readings.reserve(all.size());
    for (const auto &[id, reading] : all) {
        if (MailRouting::isActedOn(reading))
            readings.append(StoredReading{id, reading});
    }
    if (limit >= 0 && readings.size() > limit) {
        logLine(QStringLiteral("Mail readings: re-applying the newest %1 of %2 readings").arg(limit).arg(readings.size()));
        readings.remove(0, readings.size() - limit);
    }
    return readings;
}

namespace {

// The window's readings, read (and decoded) on a worker thread.
QCoro::Task<QList<StoredReading>> loadWindow(ReadingStore *store, QDateTime since)
{
    auto holder = std::make_shared<QList<StoredReading>>();
    QFuture<void> loading = QtConcurrent::run(
        [store, since, holder] { *holder = storedReadingsSince(*store, since, MailRouting::kMostRecentReadings); });
    co_await std::move(loading);
    QList<StoredReading> readings = std::move(*holder);
    co_return readings;
}

// Tens of thousands of readings are freed on a worker thread rather than the caller's.
void releaseWindow(QList<StoredReading> readings)
{
    if (!readings.isEmpty())
        (void)QtConcurrent::run([dropped = std::move(readings)] {});
}

} // namespace

QCoro::Task<void> MailRouting::applyTo(ReadingFeature feature, QList<StoredReading> readings, QDateTime passTime)
{
    const std::shared_ptr<FeatureHandler> target = handler(feature);
    if (!target)
        co_return;
    const bool on = isOn(feature);
    HandOffResult result = false;
    try {
        auto applying = target->applyRecent(std::move(readings), passTime, on);
        result = co_await std::move(applying);
    } catch (...) {
        result = std::unexpected(describe(std::current_exception()));
    }
    noteResult(feature, result ? QString() : result.error());
}

QCoro::Task<void> MailRouting::applyRecentReadings(QDateTime passTime)
{
    {
        QMutexLocker locker(&m_lock);
        if (m_applying) {
            // One re-apply at a time: the running one goes round once more, at the later time.
            m_applyAgain = true;
            if (!m_applyAgainAt.isValid() || passTime > m_applyAgainAt)
                m_applyAgainAt = passTime;
            co_return;
        }
        m_applying = true;
    }
    QDateTime at = passTime;
    while (true) {
        auto retrying = retryPending(at);
        co_await std::move(retrying);
        auto loading = loadWindow(&m_store, at.addSecs(-kRecentSeconds));
        QList<StoredReading> readings = co_await std::move(loading);
        for (const ReadingFeature feature : readingFeatures()) {
            auto applying = applyTo(feature, readings, at);
            co_await std::move(applying);
        }
        releaseWindow(std::move(readings));
        Q_EMIT featuresChanged();
        QMutexLocker locker(&m_lock);
        if (!m_applyAgain) {
            m_applying = false;
            break;
        }
        m_applyAgain = false;
        at = m_applyAgainAt;
        m_applyAgainAt = {};
    }
}

QCoro::Task<void> MailRouting::handOverStored(ReadingFeature feature, QDateTime passTime)
{
    {
        QMutexLocker locker(&m_lock);
        if (m_applying) {
            // The re-apply running now goes round once more, this feature included.
            m_applyAgain = true;
            if (!m_applyAgainAt.isValid() || passTime > m_applyAgainAt)
                m_applyAgainAt = passTime;
            co_return;
        }
        m_applying = true;
    }
    auto loading = loadWindow(&m_store, passTime.addSecs(-kRecentSeconds));
    QList<StoredReading> readings = co_await std::move(loading);
    auto applying = applyTo(feature, readings, passTime);
    co_await std::move(applying);
    releaseWindow(std::move(readings));
    bool again = false;
    QDateTime at;
    {
        QMutexLocker locker(&m_lock);
        m_applying = false;
        again = m_applyAgain;
        at = m_applyAgainAt;
        m_applyAgain = false;
        m_applyAgainAt = {};
    }
    Q_EMIT featuresChanged();
    if (again) {
        auto round = applyRecentReadings(at);
        co_await std::move(round);
    }
}

} // namespace mivel
