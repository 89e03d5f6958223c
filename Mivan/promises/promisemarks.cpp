#include "promises/promisemarks.h"

#include "signals/signalmarks.h"

namespace mivel::promises {

SignalMarkBook::SignalMarkBook(SignalMarks &marks, std::function<QDateTime()> now)
    : m_marks(marks)
    , m_now(std::move(now))
{
}

bool SignalMarkBook::isPromiseSettled(const QString &key, const QString &legacyKey, const QDateTime &at) const
{
    return m_marks.isPromiseSettled(key, legacyKey, at);
}

bool SignalMarkBook::isPlaceMuted(const QString &place) const
{
    return m_marks.isPlaceMuted(SignalKind::Promise, place);
}

bool SignalMarkBook::isPromiseConfirmed(const QString &key, const QString &legacyKey, const QDateTime &at) const
{
    const std::optional<SignalMarks::Mark> mark = m_marks.promiseMark(key, legacyKey, at);
    return mark && mark->confirmed;
}

double SignalMarkBook::confidenceBar(const QDateTime &now) const
{
    return m_marks.confidenceBar(SignalKind::Promise, now);
}

std::expected<void, QString> SignalMarkBook::keep(bool done, std::optional<NotRight> reason, const QString &key,
                                                  const QString &place)
{
    SignalMarks::Mark mark;
    mark.kind = SignalKind::Promise;
    mark.key = key;
    mark.at = m_now();
    mark.done = done;
    mark.confirmed = false;
    mark.reason = reason;
    mark.place = place;
    m_marks.store().modify([&](SignalMarks::State &state) { state.record(mark); });
    const auto saved = m_marks.store().save();
    if (!saved)
        return std::unexpected(QStringLiteral("Mivel will skip this promise until it quits, but couldn't keep your "
                                              "answer: %1")
                                   .arg(saved.error()));
    return {};
}

std::expected<void, QString> SignalMarkBook::markDone(const QString &key, const QString &place)
{
    return keep(true, std::nullopt, key, place);
}

std::expected<void, QString> SignalMarkBook::markNotRight(const QString &key, const QString &place, NotRight reason)
{
    return keep(false, reason, key, place);
}

Maybe promiseMaybe(const brief::Promise &promise)
{
    Maybe maybe;
    maybe.kind = SignalKind::Promise;
    maybe.key = brief::promiseKey(promise.text, promise.to);
    maybe.question = QStringLiteral("Did you promise this?");
    maybe.text = brief::mainText(promise);
    maybe.evidence.source = promise.source;
    maybe.evidence.quote = brief::stripTimestamp(promise.text);
    maybe.evidence.excerpt = promise.excerpt;
    maybe.evidence.author = promise.author;
    maybe.evidence.at = promise.at;
    maybe.place = promise.app + QLatin1Char('|') + promise.source;
    return maybe;
}

} // namespace mivel::promises
